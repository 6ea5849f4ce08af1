#pragma once

#include <QJSEngine>
#include <QQmlEngine>

namespace tessary::ui {

// One object of T for the whole process, shared by C++ and every QML engine (as its singleton):
// made on first use and never deleted, so no engine takes it down with itself.
template <class T> class SharedInstance {
public:
    static T& instance()
    {
        static T* object = new T;
        return *object;
    }
    static T* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
        return &instance();
    }
};

} // namespace tessary::ui
