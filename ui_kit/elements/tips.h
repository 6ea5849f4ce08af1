#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Reading the help tips' Markdown: the title names an icon-only button for screen readers.
class Tips : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The first bold run ("**Record**"), else the first non-empty line without Markdown marks.
    Q_INVOKABLE static QString title(const QString& markdown);
};

} // namespace tessary::ui
