#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// A help tip in Markdown: the title in bold, a blank line, then the body.
QString tipText(const QString& title, const QString& body);
// The same framed by blank lines.
QString tip(const QString& title, const QString& body);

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
