#pragma once

#include "app/pages/event_edit_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// The entry edit page's Delete: asks for confirmation, runs the delete, then lets the page close.
class EventDeleter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EventEditModel* model MEMBER _model)
    Q_PROPERTY(QQuickItem* context MEMBER _context)

public:
    using QObject::QObject;
    Q_INVOKABLE void ask() { run(); }

Q_SIGNALS:
    void deleted();

private:
    QCoro::Task<void> run();

    QPointer<EventEditModel> _model;
    QPointer<QQuickItem> _context;
};

} // namespace tessary
