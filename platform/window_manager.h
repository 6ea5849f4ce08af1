#pragma once

#include <QSize>
#include <QString>

namespace tessary::platform {

// The program's main window as the libraries may steer it: bring it forward after the browser had
// the focus, keep it above others while a login waits, read its size.
class WindowManager {
public:
    static constexpr const char* serviceName = "windowManager";
    virtual ~WindowManager() = default;

    // Shows the window if hidden or minimised, raises it and asks for the keyboard focus.
    virtual void bringToFront() = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual bool isFocused() const = 0;
    virtual QSize size() const = 0;
    virtual void setTitle(const QString& title) = 0;
};

} // namespace tessary::platform
