/*
 * Takes a window's always-on-top flag away while a browser has to be in front, then puts it back
 * and brings the window forward. start() notes the window and the flag change in one process-wide
 * state, and stop() uses that note up, so a stop() without a start() does nothing.
 */
#include "ui_kit/login_services/browser_focus.h"

#include <QDebug>
#include <QQuickWindow>

namespace tessary::ui {
namespace {

struct FocusState {
    QPointer<QQuickWindow> window;
    // Stays false for a window that was not on top, so stop() does not pin it there.
    bool loweredOnTop = false;
};

FocusState& state()
{
    static FocusState focus;
    return focus;
}

} // namespace

void SolidLoginBrowserFocus::start(QPointer<QQuickItem> context)
{
    FocusState& focus = state();
    focus.window = context ? context->window() : nullptr;
    focus.loweredOnTop = false;
    if (!focus.window)
        return;
    if (focus.window->flags().testFlag(Qt::WindowStaysOnTopHint)) {
        focus.window->setFlag(Qt::WindowStaysOnTopHint, false);
        focus.loweredOnTop = true;
    }
}

void SolidLoginBrowserFocus::stop()
{
    FocusState& focus = state();
    QQuickWindow* window = focus.window.data();
    focus.window.clear();
    // Null when start() found no window, or when the window was destroyed since: the QPointer
    // clears itself.
    if (!window)
        return;
    if (focus.loweredOnTop)
        window->setFlag(Qt::WindowStaysOnTopHint, true);
    focus.loweredOnTop = false;
    if (window->windowState() & Qt::WindowMinimized)
        window->showNormal();
    window->raise();
    window->requestActivate();
}

} // namespace tessary::ui
