/*
 * Waits on a property found by name: the constructor ties its notify signal to check(), then calls
 * check() itself for a value already true.
 */
#include "host/when_true.h"

#include <QMetaProperty>
#include <QVariant>

namespace tessary::host {

WhenTrue::WhenTrue(QObject* object, const char* name, std::function<void()> then)
        : QObject(object), _object(object), _name(name), _then(std::move(then))
{
    const QMetaObject* meta = object->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(name));
    if (property.hasNotifySignal())
        connect(object, property.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("check()")));
    check();
}

void WhenTrue::check()
{
    if (!_then || !_object->property(_name).toBool())
        return;
    // Emptied before the call, so a change made by the callback cannot run it again.
    auto then = std::exchange(_then, nullptr);
    disconnect(_object, nullptr, this, nullptr);
    then();
}

} // namespace tessary::host
