#pragma once

#include <QObject>

#include <functional>

namespace tessary::host {

// Calls `then` once, as soon as the boolean property `name` of `object` reads true (at once when it
// already does); the property must have a notify signal, as a QML property has.
class WhenTrue : public QObject {
    Q_OBJECT

public:
    WhenTrue(QObject* object, const char* name, std::function<void()> then);

private Q_SLOTS:
    void check();

private:
    QObject* _object;
    const char* _name;
    std::function<void()> _then;
};

} // namespace tessary::host
