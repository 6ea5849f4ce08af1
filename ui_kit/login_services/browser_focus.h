#pragma once

#include <QPointer>
#include <QQuickItem>

namespace tessary::ui {

// While a browser login runs the browser has the desktop's attention; once the redirect is in,
// our window comes forward again. (On Linux the browser is started by the URL launcher and raised
// by the desktop; only our own window is ours to move.)
class SolidLoginBrowserFocus {
public:
    // Lets the browser come in front of an always-on-top window.
    static void start(QPointer<QQuickItem> context);
    // Restores always-on-top, shows the window if minimised, raises it and asks for the focus.
    static void stop();
};

} // namespace tessary::ui
