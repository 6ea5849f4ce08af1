/*
 * Ties the profile services to the login state: it registers the editor opener, reloads the
 * profile on each login change or logout, and loads it once at the start.
 */
#include "ui_kit/profile/profile_qml.h"

#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/profile/solid_owner_profile_service.h"
#include "ui_kit/profile/solid_profile_editor.h"
#include "ui_kit/profile/solid_profile_service.h"

#include <QQuickItem>

namespace tessary::ui {

void followLoginForProfile()
{
    // Repeated calls return early, as a second set of connections would run every reload twice.
    static bool following = false;
    if (following)
        return;
    following = true;
    SolidProfileNotifier::setEditorOpener([](QObject* context, bool withSettings) {
        showProfileEditor(QPointer<QQuickItem>(qobject_cast<QQuickItem*>(context)), withSettings);
    });
    // The notifier is the context object, so the connection ends if it is destroyed.
    QObject::connect(&SolidLoginStatusNotifier::instance(), &SolidLoginStatusNotifier::changed,
        &SolidProfileNotifier::instance(), [] { SolidProfileService::instance().loadProfile(true); });
    QObject::connect(
        &SolidAuthHandler::instance(), &SolidAuthHandler::loggedOut, &SolidProfileNotifier::instance(), [] {
            // Both caches are emptied before the reload, so it does not start from what the last
            // login left there.
            SolidProfileService::instance().clearCache();
            SolidOwnerProfileService::instance().clearCache();
            // Logged out: what this device keeps without a login shows.
            SolidProfileService::instance().loadProfile(true);
        });
    SolidProfileService::instance().loadProfile();
}

} // namespace tessary::ui
