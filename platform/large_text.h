#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tessary::platform {

// UTF-8 to UTF-16 and back for megabytes of text, split over threads: exactly what
// QString::fromUtf8 and QStringView::toUtf8 give (any text they would repair goes through them whole).
QString textFromUtf8(QByteArrayView utf8);
QByteArray utf8FromText(QStringView text);

} // namespace tessary::platform
