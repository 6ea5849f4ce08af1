/*
 * Makes the write-failure and pending-write services available to QML. Each struct registers an
 * existing class under a QML name, and its create function hands the engine the object from
 * instance() instead of building a new one.
 */
#pragma once

#include "ui_kit/services/solid_pending_writes.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The process-wide services as QML singletons (the same objects C++ uses).
struct SolidWriteFailuresForeign {
    Q_GADGET
    QML_FOREIGN(tessary::ui::SolidWriteFailures)
    QML_NAMED_ELEMENT(SolidWriteFailures)
    QML_SINGLETON
public:
    static SolidWriteFailures* create(QQmlEngine*, QJSEngine*)
    {
        // Without CppOwnership the engine would treat the singleton as its own and delete it on
        // shutdown, although C++ still holds it.
        QJSEngine::setObjectOwnership(&SolidWriteFailures::instance(), QJSEngine::CppOwnership);
        return &SolidWriteFailures::instance();
    }
};

struct SolidPendingWritesForeign {
    Q_GADGET
    QML_FOREIGN(tessary::ui::SolidPendingWrites)
    QML_NAMED_ELEMENT(SolidPendingWrites)
    QML_SINGLETON
public:
    static SolidPendingWrites* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&SolidPendingWrites::instance(), QJSEngine::CppOwnership);
        return &SolidPendingWrites::instance();
    }
};

} // namespace tessary::ui
