#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Names a text input for assistive technology, password inputs included: Qt Quick reports a
// password edit without any name, so a screen reader could not tell which field it is in.
// The name is served by an accessible interface that wraps Qt's own and answers every other
// question as Qt does (role, the password state, text, actions).
class FieldName : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    using QObject::QObject;

    QQuickItem* target() const { return _target; }
    void setTarget(QQuickItem* target);
    QString name() const { return _name; }
    void setName(const QString& name);

    // The dynamic property of the target that holds the name.
    static constexpr const char* property = "tessaryFieldName";

Q_SIGNALS:
    void targetChanged();
    void nameChanged();

private:
    void publish();

    QPointer<QQuickItem> _target;
    QString _name;
};

} // namespace tessary::ui
