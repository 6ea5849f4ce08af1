#pragma once

#include "ui_kit/profile/solid_profile_notifier.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Keeps the profile in step with the login: loads it now, again whenever the login changes, and
// empties the local copy on logout; lets SolidProfileNotifier.openEditor open the editor. Done
// once per process, when QML first uses the notifier (or when called).
void followLoginForProfile();

struct SolidProfileNotifierForeign {
    Q_GADGET
    QML_FOREIGN(tessary::ui::SolidProfileNotifier)
    QML_NAMED_ELEMENT(SolidProfileNotifier)
    QML_SINGLETON
public:
    static SolidProfileNotifier* create(QQmlEngine*, QJSEngine*)
    {
        followLoginForProfile();
        QJSEngine::setObjectOwnership(&SolidProfileNotifier::instance(), QJSEngine::CppOwnership);
        return &SolidProfileNotifier::instance();
    }
};

} // namespace tessary::ui
