#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The pod backup dialog for QML: the profile menu's "Backup Pod" opens it over its window.
class SolidBackupOpener : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SolidBackup)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void open(QQuickItem* context);
};

} // namespace tessary::ui
