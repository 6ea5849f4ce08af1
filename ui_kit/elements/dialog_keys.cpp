/*
 * Catches key presses at the window that holds `scope`, before the focused item sees them.
 * setScope follows the scope from window to window through watch, which keeps the filter on one
 * window at a time. eventFilter then acts only while holdsFocus finds the focus inside the visible
 * scope; returning false lets the key travel on.
 */
#include "dialog_keys.h"

#include <QKeyEvent>

namespace tessary::ui {
namespace {

bool isButton(QObject* item)
{
    // Matched by class name, since Qt keeps this class's header private.
    return item->inherits("QQuickAbstractButton");
}

// As a click does, for buttons made in QML or in C++ alike.
void press(QObject* button)
{
    QMetaObject::invokeMethod(button, "clicked");
}

} // namespace

void DialogKeys::setScope(QQuickItem* scope)
{
    if (scope == _scope)
        return;
    if (_scope)
        disconnect(_scope, nullptr, this, nullptr);
    _scope = scope;
    if (_scope)
        connect(_scope, &QQuickItem::windowChanged, this, &DialogKeys::watch);
    // windowChanged reports later moves only, so the present window is taken here; a null scope
    // removes the filter.
    watch(_scope ? _scope->window() : nullptr);
    emit scopeChanged();
}

void DialogKeys::setDefaultButton(QQuickItem* button)
{
    if (button == _defaultButton)
        return;
    _defaultButton = button;
    emit defaultButtonChanged();
}

void DialogKeys::watch(QQuickWindow* window)
{
    if (window == _window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

bool DialogKeys::holdsFocus(QQuickItem* focus) const
{
    // isAncestorOf is false for the item itself, hence the separate comparison.
    return focus && _scope && _scope->isVisible() && (focus == _scope || _scope->isAncestorOf(focus));
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _window || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QQuickItem* focus = _window->activeFocusItem();
    if (!holdsFocus(focus))
        return false;
    // Enter on the keypad carries KeypadModifier and would otherwise fail the NoModifier tests.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (isButton(focus)) {
            // A disabled focused button still uses up the key, so that Return does not press the
            // default button instead.
            if (focus->isEnabled())
                press(focus);
            return true;
        }
        if (_defaultButton && _defaultButton->isEnabled() && _defaultButton->isVisible()) {
            press(_defaultButton);
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && _handleEscape) {
        emit escapePressed();
        return true;
    }
    return false;
}

} // namespace tessary::ui
