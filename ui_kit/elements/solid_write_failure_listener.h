#pragma once

#include "ui_kit/services/solid_write_failures.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Wraps the app's first screen and shows every reported write failure in a "Save failed" dialog,
// one after another, starting once the first frame has been drawn.
class SolidWriteFailureListener : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    explicit SolidWriteFailureListener(QQuickItem* parent = nullptr);

    bool showing() const { return _showing; }

Q_SIGNALS:
    void showingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void start();
    QCoro::Task<void> showAll();

    SolidWriteFailures& _failures = SolidWriteFailures::instance();
    QMetaObject::Connection _frameConnection;
    bool _firstFrameDrawn = false;
    bool _showing = false;
};

} // namespace tessary::ui
