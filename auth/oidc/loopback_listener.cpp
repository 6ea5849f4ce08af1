/*
 * Receives the browser's login redirect on a loopback port and answers it with a small HTML page.
 * The constructor starts listening, serve reads a connection's request and checks its path and
 * state, and the accepted query goes into _received, from where waitForRedirect hands it out. With
 * an expected state the browser is kept waiting on its open socket until finish tells how the
 * login ended; without one it gets its page at once. Only the first matching redirect is accepted.
 */
#include "auth/oidc/loopback_listener.h"

#include "auth/oidc/oidc_errors.h"
#include "auth/oidc/redirect_request.h"

#include <QCoroSignal>
#include <QTimer>

namespace tessary::auth {
namespace {

// The colour variables are used by appIcon as well, so renaming one here means changing the icon
// too.
const char* const pageStyle = R"css(
:root { color-scheme: light dark; --bg: #f6fbf3; --card: #ffffff; --fg: #181d17; --muted: #42493f;
        --primary: #2e6b30; --ok: #2e7d32; --bad: #ba1a1a; }
@media (prefers-color-scheme: dark) {
  :root { --bg: #101510; --card: #1c211b; --fg: #dfe4db; --muted: #c2c9bd;
          --primary: #94d78f; --ok: #66bb6a; --bad: #ffb4ab; }
}
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
       background: var(--bg); color: var(--fg); font-family: Roboto, "Noto Sans", sans-serif; }
main { background: var(--card); border-radius: 16px; padding: 32px 40px; max-width: 440px; text-align: center;
       box-shadow: 0 1px 3px rgba(0,0,0,.2); }
h1 { font-size: 22px; font-weight: 500; margin: 16px 0 8px; }
h1.ok { color: var(--ok); } h1.bad { color: var(--bad); }
p { color: var(--muted); line-height: 1.5; margin: 0; }
svg { width: 64px; height: 64px; }

)css";

// The app's mark: a rising line over a rounded square.
const char* const appIcon
    = R"svg(<svg viewBox="0 0 64 64" aria-hidden="true"><rect x="4" y="4" width="56" height="56" rx="14" fill="var(--primary)"/><polyline points="14,44 26,32 34,38 50,20" fill="none" stroke="var(--card)" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/><circle cx="50" cy="20" r="4" fill="var(--card)"/></svg>)svg";

} // namespace

// Heading and message are escaped, so they are plain text and cannot carry markup; succeeded only
// picks the heading's colour.
QByteArray LoopbackListener::page(const QString& heading, const QString& message, bool succeeded)
{
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Tessary</title><style>"
        + QByteArray(pageStyle) + "</style></head><body><main>" + appIcon + "<h1 class=\"" + (succeeded ? "ok" : "bad")
        + "\">" + heading.toHtmlEscaped().toUtf8() + "</h1><p>" + message.toHtmlEscaped().toUtf8()
        + "</p></main></body></html>";
}

// An address without a path stands for "/", which is what a browser then asks for.
LoopbackListener::LoopbackListener(const QUrl& redirectUri, QString expectedState)
        : _path(redirectUri.path().isEmpty() ? QStringLiteral("/") : redirectUri.path()),
          _expectedState(std::move(expectedState)),
          _pageText(QStringLiteral("You can close this window and return to Tessary."))
{
    // Only a literal IP address passes: a host name, even "localhost", gives a null address and is
    // refused.
    const QHostAddress address(redirectUri.host());
    if (address.isNull() || !address.isLoopback())
        throw OidcException(
            QStringLiteral("The redirect address %1 is not a loopback address.").arg(redirectUri.toString()));
    const int port = redirectUri.port(80);
    if (!_server.listen(address, quint16(port)))
        throw OidcException(QStringLiteral("Cannot receive the login redirect on %1:%2: %3")
                                .arg(address.toString())
                                .arg(port)
                                .arg(_server.errorString()));
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several connections, so the queue is emptied each time.
        while (QTcpSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
}

// A browser still held open gets the failure page instead of a connection that just breaks off.
LoopbackListener::~LoopbackListener()
{
    if (_waiting)
        finish(
            false, QStringLiteral("The login did not complete. You can close this window and try again in Tessary."));
}

void LoopbackListener::answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body)
{
    // The socket outlives the listener until the page is on its way.
    socket->setParent(nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // An upper limit for a browser that never closes its end. The socket is the timer's context,
    // so nothing fires once it has been deleted.
    QTimer::singleShot(std::chrono::seconds(10), socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 " + status
        + "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
          "Cache-Control: no-store\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes only after the bytes written above have been sent.
    socket->disconnectFromHost();
}

void LoopbackListener::serve(QTcpSocket* socket)
{
    // One buffer per connection, shared with the handler, as a request can arrive in several
    // pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        if (!buffer)
            return;
        // Reads no more than the room left, so the buffer cannot grow past maxRedirectRequestHead.
        // The whole of it is parsed again after each piece.
        buffer->append(socket->read(maxRedirectRequestHead - buffer->size()));
        const RedirectRequest request = parseRedirectRequest(*buffer, _path);
        if (request.kind == RedirectRequest::Kind::Incomplete)
            return;
        if (request.kind == RedirectRequest::Kind::TooLarge) {
            socket->abort();
            return;
        }
        // One request per connection: later bytes would otherwise run the handler again and bring
        // a second answer.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (request.kind == RedirectRequest::Kind::NotFound) {
            answer(socket, "404 Not Found",
                page(QStringLiteral("Not found"), QStringLiteral("There is nothing here."), false));
            return;
        }
        const QUrlQuery& query = request.query;
        // Refuses a repeated redirect, such as a reloaded page, one that comes after cancel, and
        // one with a foreign state. _received is left alone, so a stray request does not end the
        // wait. An empty expected state switches the comparison off.
        if (_received || _cancelled || (!_expectedState.isEmpty() && formValue(query, "state") != _expectedState)) {
            answer(socket, "400 Bad Request",
                page(QStringLiteral("Not this login"),
                    QStringLiteral("This address does not belong to a login that Tessary is waiting for. "
                                   "You can close this window."),
                    false));
            return;
        }
        // Set before the signal is queued, since waitForRedirect looks at this value when it
        // wakes, not at the signal.
        _received = query;
        if (_expectedState.isEmpty())
            answer(socket, "200 OK", page(QStringLiteral("Tessary"), _pageText, true));
        else
            _waiting = socket;
        // Queued: a waiting coroutine may end the listener's life when it resumes.
        QMetaObject::invokeMethod(this, &LoopbackListener::redirectReceived, Qt::QueuedConnection);
    });
    // The socket held for finish is spared here, and still belongs to the server, which deletes it
    // in the end.
    connect(socket, &QTcpSocket::disconnected, this, [socket, this] {
        if (socket != _waiting.data())
            socket->deleteLater();
    });
}

void LoopbackListener::finish(bool succeeded, const QString& message)
{
    QTcpSocket* socket = _waiting.data();
    // Cleared first, so that the page is sent once and the destructor finds nothing left to
    // answer.
    _waiting.clear();
    // Nobody is waiting, or the browser has gone away meanwhile.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    answer(socket, "200 OK",
        page(succeeded ? QStringLiteral("Login finished") : QStringLiteral("Login failed"), message, succeeded));
}

void LoopbackListener::cancel()
{
    // Connections accepted before the server closes can still send a request; this flag makes
    // serve refuse them.
    _cancelled = true;
    _server.close();
    QMetaObject::invokeMethod(this, &LoopbackListener::redirectReceived, Qt::QueuedConnection);
}

QCoro::Task<std::optional<QUrlQuery>> LoopbackListener::waitForRedirect(std::chrono::milliseconds timeout)
{
    // A fixed end on the steady clock, so changes of the system time do not matter. Waking early
    // does not extend the wait: after 100 s of a 300 s timeout, 200 s are left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Checked before the first wait, so a redirect that came before this call is returned at once.
    while (!_received && !_cancelled) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            co_return std::nullopt;
        co_await qCoro(this, &LoopbackListener::redirectReceived, left);
    }
    // Cancelling wins even when a redirect has already been accepted.
    if (_cancelled)
        co_return std::nullopt;
    // Hands out a copy, so a further call returns the same query again.
    co_return std::optional<QUrlQuery>(*_received);
}

} // namespace tessary::auth
