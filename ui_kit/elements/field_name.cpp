/*
 * Gives a text input an accessible name by standing between assistive technology and Qt's own
 * interface. setTarget and setName both end in publish, which stores the name as a dynamic
 * property on the target. That property makes namedFieldFactory build a NamedField for the item,
 * which reads the name from the property and passes other questions on to Qt's interface. Later
 * name changes need only a new property value and an event.
 */
#include "field_name.h"

#include <QAccessible>

namespace tessary::ui {
namespace {

// Qt's interface for the item, with the name taken from the item's FieldName.
class NamedField : public QAccessibleInterface {
public:
    // The id is kept because Qt's interface lives in Qt's cache and is deleted there by id, in the
    // destructor.
    NamedField(QObject* object, QAccessibleInterface* qt) : _object(object), _qt(qt), _qtId(QAccessible::uniqueId(qt))
    {
    }
    ~NamedField() override { QAccessible::deleteAccessibleInterface(_qtId); }

    // `_object` becomes null when the item is destroyed, and it is tested before Qt's interface is
    // asked.
    bool isValid() const override { return _object && _qt->isValid(); }
    QObject* object() const override { return _object; }
    QWindow* window() const override { return _qt->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return _qt->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return _qt->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return _qt->childAt(x, y); }
    QAccessibleInterface* parent() const override { return _qt->parent(); }
    QAccessibleInterface* child(int index) const override { return _qt->child(index); }
    int childCount() const override { return _qt->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return _qt->indexOfChild(child); }
    QString text(QAccessible::Text t) const override
    {
        // Read afresh on each query, so a changed name needs no new interface.
        if (t == QAccessible::Name && _object)
            return _object->property(FieldName::property).toString();
        return _qt->text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override { _qt->setText(t, text); }
    QRect rect() const override { return _qt->rect(); }
    QAccessible::Role role() const override { return _qt->role(); }
    QAccessible::State state() const override { return _qt->state(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return _qt->interface_cast(type); }

private:
    QPointer<QObject> _object;
    QAccessibleInterface* _qt;
    QAccessible::Id _qtId;
};

// Set while Qt's interface is being made. That query runs through the installed factories again,
// this one included, and would otherwise recurse without end.
bool makingQtInterface = false;

QAccessibleInterface* namedFieldFactory(const QString&, QObject* object)
{
    // A null result sends Qt on to its other factories, so items without the property keep their
    // usual interface.
    if (makingQtInterface || !object || !object->property(FieldName::property).isValid())
        return nullptr;
    // Qt's interface is made (and kept in Qt's cache) by Qt's own factory; ours then stands for
    // the object, and removes Qt's with itself.
    makingQtInterface = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
    makingQtInterface = false;
    return qt ? new NamedField(object, qt) : nullptr;
}

} // namespace

void FieldName::setTarget(QQuickItem* target)
{
    if (target == _target)
        return;
    _target = target;
    publish();
    emit targetChanged();
}

void FieldName::setName(const QString& name)
{
    if (name == _name)
        return;
    _name = name;
    publish();
    emit nameChanged();
}

void FieldName::publish()
{
    // A static initialiser runs once, so all FieldName objects share one installed factory.
    static const bool installed = [] {
        QAccessible::installFactory(namedFieldFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!_target)
        return;
    // An invalid property means that this target has not been named before; it must be read before
    // the next line sets it.
    const bool first = !_target->property(property).isValid();
    _target->setProperty(property, _name);
    if (first) {
        // Qt may have made the item's interface already: made again, through the factory above.
        QAccessibleInterface* current = QAccessible::queryAccessibleInterface(_target);
        // Dropping the cached interface makes the next query build a NamedField. One that is
        // already a NamedField is left alone.
        if (current && !dynamic_cast<NamedField*>(current))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        return;
    }
    QAccessibleEvent changed(_target.data(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace tessary::ui
