#pragma once

#include "ui_kit/login_services/button_style.h"
#include "ui_kit/login_services/shared_instance.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessary::ui {

// What the login page was built from; any screen that sends the user back to a login gets the
// same page again.
struct SolidLoginConfig {
    QString title;
    QString appDirectory;
    QString defaultServer;
    QString logo;
    QString image;
    QString homeLink;
    QString oidcClientId;
    QStringList redirectUris;
};

// The one way back to a login page, and the logout, for every screen.
class SolidAuthHandler : public QObject, public SharedInstance<SolidAuthHandler> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool configured READ configured NOTIFY configuredChanged)
    // The key manager's Change button as the last login page styled it.
    Q_PROPERTY(SolidLoginButtonStyle* changeKeyButtonStyle READ changeKeyButtonStyle CONSTANT)

public:
    // The login page hands its settings over each time it starts.
    void autoConfigureFromLogin(const SolidLoginConfig& config);
    bool configured() const { return _configured; }
    const SolidLoginConfig& config() const { return _config; }
    SolidLoginButtonStyle* changeKeyButtonStyle() { return &_changeKeyButtonStyle; }
    void configureChangeKeyButton(const SolidLoginButtonStyle& style) { _changeKeyButtonStyle.copyFrom(style); }

    // The login screen in front.
    Q_INVOKABLE void handleLogin();
    // The logout dialog; after a logout the login screen.
    Q_INVOKABLE void handleLogout(QQuickItem* context);
    // No WebID → login; logged in → logout; a WebID without a valid login → forget it quietly
    // (keeping the security key), then login.
    Q_INVOKABLE void handleAuthAction(QQuickItem* context);
    QCoro::Task<void> authAction(QPointer<QQuickItem> context);

Q_SIGNALS:
    void configuredChanged();
    // After every logout through the handler or the logout dialog (the key status is reset by then).
    void loggedOut();

private:
    friend class SharedInstance<SolidAuthHandler>;
    SolidAuthHandler() = default;
    SolidLoginConfig _config;
    bool _configured = false;
    ChangeKeyButtonStyle _changeKeyButtonStyle{this};
};

// The question of the logout dialog.
QString logoutQuestion(const QString& webId, const QString& appName);
// The package name with its first letter in upper case.
QString displayAppName();

// "Confirm" with OK / Cancel; OK logs out (provider end-session), marks the status logged out,
// runs `afterLogout` and `navigate` (the login screen when none is given). True after a logout.
QCoro::Task<bool> logoutPopup(
    QPointer<QQuickItem> context, std::function<void()> afterLogout = {}, std::function<void()> navigate = {});

// "Login Required": true when the user chose "Log In".
QCoro::Task<bool> showLoginRequiredDialog(QPointer<QQuickItem> context);
// The same, then the login screen when chosen; `popRouteBeforeLogin` (when given) first closes the
// page or dialog that asked.
QCoro::Task<bool> showLoginRequiredAndHandle(
    QPointer<QQuickItem> context, std::function<void()> popRouteBeforeLogin = {});

} // namespace tessary::ui
