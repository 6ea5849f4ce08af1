#pragma once

#include "auth/oidc/redirect_request.h"

#include <QCoroTask>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <optional>

namespace tessary::auth {

// Receives the browser's redirect on the loopback interface (RFC 8252 §7.3) and answers every
// request with a small page: the redirect itself once the caller knows how the login ended
// (finish), a redirect that does not carry the expected state with 400 (any local program or web
// page can send one; the login keeps waiting), every other path with 404.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    // An empty expectedState takes the first request for the redirect path and answers it at once
    // with the page set by setPageText (the return from the provider's logout page).
    // Throws OidcException when the address is not a loopback IP address or its port is taken.
    explicit LoopbackListener(const QUrl& redirectUri, QString expectedState = {});
    // A browser still waiting gets the page of a login that did not complete.
    ~LoopbackListener() override;

    // The query of the redirect (its values form-decoded: "+" is a space), or nothing on time-out
    // or cancel.
    QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(std::chrono::milliseconds timeout);

    // Answers the waiting browser: how the login ended, in words.
    void finish(bool succeeded, const QString& message);
    // Stops waiting at once and gives the port back.
    void cancel();
    bool isListening() const { return _server.isListening(); }
    quint16 port() const { return _server.serverPort(); }

    void setPageText(const QString& text) { _pageText = text; }

    // The page in the app's look (light or dark as the browser prefers).
    static QByteArray page(const QString& heading, const QString& message, bool succeeded);

Q_SIGNALS:
    void redirectReceived();

private:
    void serve(QTcpSocket* socket);
    static void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body);

    QTcpServer _server;
    QString _path;
    QString _expectedState;
    QString _pageText;
    std::optional<QUrlQuery> _received;
    QPointer<QTcpSocket> _waiting; // the browser's redirect request, answered by finish
    bool _cancelled = false;
};

} // namespace tessary::auth
