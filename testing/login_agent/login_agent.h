#pragma once

#include "platform/url_launcher.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary::testing {

// Plays the user's browser against the pod server's login pages, then requests the redirect
// address, so the app's loopback listener receives the real authorization response: on Community
// Solid Server over its JSON interface (password login, WebID choice, consent), elsewhere (Node
// Solid Server) by filling in the HTML login and consent forms as a browser would, cookies
// included. Registered as the URL launcher in tests; it also confirms the provider's end-session
// page.
class LoginAgent : public platform::UrlLauncher {
public:
    struct Options {
        QString email;
        QString password;
        // Changes the redirect address before it is requested (for wrong state, iss or code).
        std::function<QUrl(QUrl)> tamperRedirect;
        // False: stop before requesting the redirect (a user who never comes back).
        bool deliverRedirect = true;
        // What an HTML login form asks for as the user name; the email when empty.
        QString username;
    };

    explicit LoginAgent(Options options);

    // Runs the flow in the background and answers true at once, as a browser would.
    bool openUrl(const QUrl& url) override;

    // The flow itself; throws std::runtime_error naming the step that failed.
    QCoro::Task<void> completeLogin(QUrl authorizationUrl);
    QCoro::Task<void> confirmLogout(QUrl endSessionUrl);
    // Whether `url` is a provider's end-session address rather than a login.
    static bool isLogoutUrl(const QUrl& url);

    QList<QUrl> openedUrls() const { return _opened; }
    std::optional<QString> lastError() const { return _lastError; }
    int finishedFlows() const { return _finished; }

private:
    QCoro::Task<void> runInBackground(QUrl url);
    QCoro::Task<QByteArray> postJson(const QUrl& url, QByteArray body, QUrl* location);
    QCoro::Task<void> completeAccountApiLogin(QUrl authorizationUrl);
    QCoro::Task<void> completeFormLogin(QUrl authorizationUrl);
    QCoro::Task<void> deliver(QUrl redirect);

    Options _options;
    QNetworkAccessManager _network;
    QList<QUrl> _opened;
    std::optional<QString> _lastError;
    int _finished = 0;
};

} // namespace tessary::testing
