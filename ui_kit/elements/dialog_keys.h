#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The keys of a dialog while the focus is inside `scope`: Return and Enter press the focused
// button, or else `defaultButton` while it is enabled; Escape asks for `escapePressed` when
// `handleEscape` (the dialog does not close on Escape by itself, so that its unsaved-changes
// guard can answer). Ctrl+Return is left to the focused field (a line break in a note).
class DialogKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QQuickItem* defaultButton READ defaultButton WRITE setDefaultButton NOTIFY defaultButtonChanged)
    Q_PROPERTY(bool handleEscape MEMBER _handleEscape NOTIFY handleEscapeChanged)

public:
    using QObject::QObject;

    QQuickItem* scope() const { return _scope; }
    void setScope(QQuickItem* scope);
    QQuickItem* defaultButton() const { return _defaultButton; }
    void setDefaultButton(QQuickItem* button);

Q_SIGNALS:
    void scopeChanged();
    void defaultButtonChanged();
    void handleEscapeChanged();
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    bool holdsFocus(QQuickItem* focus) const;

    QPointer<QQuickItem> _scope;
    QPointer<QQuickItem> _defaultButton;
    QPointer<QQuickWindow> _window;
    bool _handleEscape = false;
};

} // namespace tessary::ui
