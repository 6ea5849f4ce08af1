/*
 * Leads the user out of a pod session and back to the login page. An auth action first looks for a
 * WebID and a live session: without a WebID it goes straight to login, with a live session it asks
 * through the logout popup, and a session that has ended is cleared without a question. Both ways
 * of logging out update the shared login status, then the security key, then send loggedOut, and
 * only then show a page.
 */
#include "ui_kit/login_services/auth_handler.h"

#include "auth/session/auth_session.h"
#include "pod/address/pod_paths.h"
#include "pod/session/login_session.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/login_services/browser_focus.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/login_services/web_id_parts.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_notifier.h"

#include <QDebug>

namespace tessary::ui {

// The newest configuration replaces the old one on each call, but the signal is sent only the
// first time. Listeners are not told of later changes.
void SolidAuthHandler::autoConfigureFromLogin(const SolidLoginConfig& config)
{
    _config = config;
    if (!_configured) {
        _configured = true;
        Q_EMIT configuredChanged();
    }
}

void SolidAuthHandler::handleLogin()
{
    SolidAppFlow::instance().showLogin();
}

void SolidAuthHandler::handleLogout(QQuickItem* context)
{
    // The task is not awaited. A QCoro task starts at once and runs on after its handle is gone,
    // so this returns while the dialog is still open.
    logoutPopup(context);
}

void SolidAuthHandler::handleAuthAction(QQuickItem* context)
{
    authAction(context);
}

// The item can be destroyed while a step is awaited; QPointer then turns null instead of dangling.
QCoro::Task<void> SolidAuthHandler::authAction(QPointer<QQuickItem> context)
{
    QString error;
    try {
        const std::optional<QString> webId = co_await auth::getWebId();
        if (!webId || webId->isEmpty()) {
            handleLogin();
            co_return;
        }
        const bool loggedIn = co_await auth::isUserLoggedIn();
        if (loggedIn) {
            co_await logoutPopup(context);
            co_return;
        }
        // A WebID is stored but its session no longer counts as logged in, so there is nothing to
        // confirm.
        co_await pod::silentLogout(true);
        SolidLoginStatusNotifier::instance().markLoggedOut();
        SecurityKeyNotifier::instance().reset();
        Q_EMIT loggedOut();
        handleLogin();
        co_return;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Reached only after an exception, since each path through the try block returns.
    SolidMessages::instance().show(QStringLiteral("Authentication error: ") + error, 4000, SolidMessages::Tone::error);
}

QString displayAppName()
{
    const QString name = pod::getAppNameVersion().name.trimmed();
    if (name.isEmpty())
        return name;
    // Only the first letter changes: "notepod" becomes "Notepod".
    return name.left(1).toUpper() + name.mid(1);
}

QString logoutQuestion(const QString& webId, const QString& appName)
{
    const auto parts = WebIdParts::tryParse(webId);
    if (parts && !parts->userName.isEmpty())
        return QStringLiteral("Log out %1 from %2?").arg(parts->userName, parts->host);
    return QStringLiteral("Log out from the remote Solid Server for %1?").arg(appName);
}

// Gives true only after a confirmed and successful logout, and the callbacks run only then. A
// given navigate replaces the login page, so it must lead somewhere itself.
QCoro::Task<bool> logoutPopup(
    QPointer<QQuickItem> context, std::function<void()> afterLogout, std::function<void()> navigate)
{
    QString webId;
    try {
        const std::optional<QString> stored = co_await auth::getWebId();
        webId = stored.value_or(QString());
    } catch (const std::exception& e) {
        // A WebID that cannot be read does not stop the logout; it stays empty and the general
        // question is asked.
        qWarning().noquote() << "logoutPopup: reading the WebID failed:" << e.what();
    }
    const QString appName = displayAppName();
    const QString question = logoutQuestion(webId, appName);
    const bool confirmed
        = co_await showConfirmDialog(context, QStringLiteral("Log out"), question, QStringLiteral("Log out"));
    if (!confirmed)
        co_return false;
    SolidLoginBrowserFocus::start(context);
    const bool loggedOut = co_await pod::logoutPod();
    SolidLoginBrowserFocus::stop();
    // Login status and security key are left untouched here, so the app goes on as logged in and
    // the user can try again.
    if (!loggedOut) {
        MessageDialogContent failed;
        failed.title = QStringLiteral("Logging out failed");
        failed.text = QStringLiteral("Unable to log out of %1, please try again later").arg(appName);
        failed.buttonLabel = QStringLiteral("Dismiss");
        co_await showMessageDialog(context, failed);
        co_return false;
    }
    SolidLoginStatusNotifier::instance().markLoggedOut();
    SecurityKeyNotifier::instance().reset();
    Q_EMIT SolidAuthHandler::instance().loggedOut();
    if (afterLogout)
        afterLogout();
    if (navigate)
        navigate();
    else
        SolidAppFlow::instance().showLogin();
    co_return true;
}

QCoro::Task<bool> showLoginRequiredDialog(QPointer<QQuickItem> context)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), QStringLiteral("Login Required"));
    properties.insert(
        QStringLiteral("text"), QStringLiteral("Please log in to your Pod first before caching the security key."));
    properties.insert(QStringLiteral("confirmLabel"), QStringLiteral("Log In"));
    properties.insert(QStringLiteral("dismissible"), false);
    // An answer that holds no value converts to false and so counts as a refusal.
    const QVariant answer = co_await showDialog(context, QStringLiteral("ConfirmDialog"), properties);
    co_return answer.toBool();
}

// True means that the user chose to log in, not that the login succeeded. The route is popped
// before the login page is shown, so the pop cannot hit that page.
QCoro::Task<bool> showLoginRequiredAndHandle(QPointer<QQuickItem> context, std::function<void()> popRouteBeforeLogin)
{
    const bool logIn = co_await showLoginRequiredDialog(context);
    if (logIn && popRouteBeforeLogin)
        popRouteBeforeLogin();
    if (logIn)
        SolidAuthHandler::instance().handleLogin();
    co_return logIn;
}

} // namespace tessary::ui
