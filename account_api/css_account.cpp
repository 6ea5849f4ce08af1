/*
 * Creates an account on a Community Solid Server, or changes its password, by following the
 * server's JSON account API over HTTP. Both operations read the index without a token, take the
 * next URL from its controls, get a token from their first POST and store it in the one AccountApi
 * they use throughout. The index is then read again, because the URL for password logins is looked
 * up in the authenticated answer. Each answer is checked for arrival before its status, and a
 * failure leaves by exception, so no step builds on a failed one.
 */
#include "account_api/css_account.h"

#include "auth/utils/http.h"
#include "pod/format/css_account_answers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace tessary::pod {
namespace {

// The account API's own token scheme; it accepts no other (a Bearer token gets 401).
const QByteArray kTokenScheme = QByteArrayLiteral("CSS-Account-Token");
constexpr int kTimeoutMs = 30000;

// The status and body mean something only when an HTTP answer came; networkError supplies the
// reason for the log or the message when none did.
struct Reply {
    bool reached = false; // false: no HTTP answer at all (refused, time-out, DNS)
    int status = 0;
    QByteArray body;
    QString networkError;
};

using Controls = QJsonObject;

// Does not return, so code after a failed check may rely on it, such as `*token` after `if
// (!token) fail(...)`.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QString bodyText(const Reply& r)
{
    return QString::fromUtf8(r.body);
}

// One conversation with one server: the network manager, index URL and token last for the whole
// operation. Its coroutines work through `this`, so the object must outlive every pending request;
// the two operations keep it as a local and await each request before the next.
class AccountApi {
public:
    // Adds a slash only where it is missing: `host/sub` and `host/sub/` both lead to
    // `host/sub/.account/`.
    explicit AccountApi(const QString& serverUrl)
            : _index(QUrl((serverUrl.endsWith(QLatin1Char('/')) ? serverUrl : serverUrl + QLatin1Char('/'))
                + QStringLiteral(".account/")))
    {
    }

    const QUrl& index() const { return _index; }
    // Affects only requests made after this call.
    void setToken(const QString& token) { _token = token; }

    // Passing nullopt, and not an empty array, is what tells send that there is no body to
    // declare.
    QCoro::Task<Reply> get(const QUrl& url) { return send(QByteArrayLiteral("GET"), url, std::nullopt); }
    QCoro::Task<Reply> post(const QUrl& url, const QJsonObject& body)
    {
        // An empty object still goes out as `{}`, so a POST without fields, as in account
        // creation, counts as having a body.
        return send(QByteArrayLiteral("POST"), url, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // The index's "controls"; `authenticated` picks the error wording of a read made with a token.
    QCoro::Task<Controls> readIndex(bool authenticated)
    {
        const Reply r = co_await get(_index);
        const QString where = _index.toString();
        // The network error goes to the log only; the exception names the index URL instead.
        if (!r.reached) {
            qWarning().noquote() << "[CssAccount] account API unreachable:" << r.networkError;
            throw CssAccountApiNotSupportedException(QStringLiteral("Could not reach the account API at ") + where);
        }
        // Before login, any status but 200 is taken to mean that the server lacks this API. With a
        // token the index has already answered once, so the same status is an ordinary failure and
        // shows the server's text.
        if (r.status != 200) {
            if (authenticated)
                fail(QStringLiteral("Failed to fetch the authenticated account API index (HTTP %1): %2")
                         .arg(r.status)
                         .arg(bodyText(r)));
            throw CssAccountApiNotSupportedException(
                QStringLiteral("The server does not expose the CSS account API (HTTP %1 for %2)")
                    .arg(r.status)
                    .arg(where));
        }
        const std::optional<Controls> controls = accountControls(r.body);
        if (!controls)
            throw CssAccountApiNotSupportedException(
                QStringLiteral("Unexpected response from the account API at ") + where);
        co_return *controls;
    }

private:
    // Every request passes through here, so headers, time limit and the mapping to Reply are the
    // same for all. No status is judged: a 404 comes back as reached with status 404, and the
    // caller decides.
    QCoro::Task<Reply> send(const QByteArray& verb, const QUrl& url, std::optional<QByteArray> body)
    {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        // A GET that names a body type makes this server fail with 500: only requests with a body say it.
        if (body)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Until a token is set the header is left out altogether, which is how the first index
        // read and the first POST go out.
        if (!_token.isEmpty())
            request.setRawHeader("Authorization", kTokenScheme + ' ' + _token.toUtf8());
        request.setTransferTimeout(kTimeoutMs);
        // Bounded, with a deadline; a redirect takes neither the token nor a password elsewhere.
        const auth::HttpResponse response
            = co_await auth::sendRequest(_nam, verb, request, body.value_or(QByteArray()));
        Reply out;
        // No HTTP status is 0, so that value can mark a request that got no answer.
        out.reached = response.status != 0;
        out.status = response.status;
        out.body = response.body;
        out.networkError = response.networkError;
        co_return out;
    }

    QNetworkAccessManager _nam;
    QUrl _index;
    QString _token;
};

std::optional<QUrl> control(const Controls& controls, const char* group, const char* action)
{
    return accountControl(controls, group, action);
}

// Takes the whole 2xx range, so a 201 for something newly made passes like a 200.
bool ok(const Reply& r)
{
    return r.reached && r.status >= 200 && r.status <= 299;
}

// Call this before looking at the status; otherwise a lost connection would be reported as HTTP 0.
void requireReached(const Reply& r, const char* what)
{
    if (!r.reached)
        fail(QStringLiteral("%1: could not reach the server (%2)").arg(QLatin1String(what), r.networkError));
}

std::optional<QString> authorizationOf(const Reply& r)
{
    return accountAuthorization(r.body);
}

QString podAddressOf(const Reply& r)
{
    return createdPodAddress(r.body);
}

// Request bodies are built outside the coroutines: g++ 12 cannot put QStringLiteral
// initializer lists into a coroutine frame.
QJsonObject jsonBody(const char* k1, const QString& v1, const char* k2 = nullptr, const QString& v2 = {})
{
    QJsonObject body;
    body.insert(QLatin1String(k1), v1);
    // The second pair depends on its key alone: a key with an empty value is still sent.
    if (k2)
        body.insert(QLatin1String(k2), v2);
    return body;
}

// Needs a token already set on `api`. The URL is written through the pointer only when the control
// exists, and the pointer must stay valid until the task ends; both callers point it at a local of
// their own and await at once.
QCoro::Task<Controls> readAuthenticatedIndex(AccountApi& api, QUrl* passwordCreate)
{
    const Controls controls = co_await api.readIndex(true);
    const auto create = control(controls, "password", "create");
    if (!create)
        throw CssAccountApiNotSupportedException(
            QStringLiteral("The server's account API does not provide password login controls (CSS v7+ is required)"));
    *passwordCreate = *create;
    co_return controls;
}

} // namespace

// The order is fixed: the account comes first, its token opens the second index read, then the
// login is added, and the pod comes last. The strings are taken by value because the coroutine
// outlives the call expression that started it.
QCoro::Task<std::optional<QString>> createCssAccount(
    QString email, QString password, QString podName, QString serverUrl)
{
    AccountApi api(serverUrl);
    const Controls index = co_await api.readIndex(false);
    const auto accountCreate = control(index, "account", "create");
    if (!accountCreate)
        throw CssAccountApiNotSupportedException(
            QStringLiteral("The server's account API does not support account creation (CSS v7+ is required)"));

    const Reply created = co_await api.post(*accountCreate, QJsonObject());
    requireReached(created, "Account creation failed");
    if (!ok(created))
        fail(QStringLiteral("Account creation failed (HTTP %1): %2").arg(created.status).arg(bodyText(created)));
    const auto token = authorizationOf(created);
    if (!token)
        fail(QStringLiteral("Account creation did not return an authorization token"));
    api.setToken(*token);

    QUrl passwordCreate;
    // The controls are kept because the pod's URL comes from this second read, not from the first.
    const Controls controls = co_await readAuthenticatedIndex(api, &passwordCreate);
    const Reply login = co_await api.post(passwordCreate, jsonBody("email", email, "password", password));
    requireReached(login, "Failed to register email/password login");
    // Tested ahead of the general check, which would turn these two statuses into a plain
    // runtime_error.
    if (login.status == 400 || login.status == 409)
        throw CssEmailAlreadyRegisteredException(
            QStringLiteral("An account with email \"%1\" is already registered on %2").arg(email, serverUrl));
    if (!ok(login))
        fail(QStringLiteral("Failed to register email/password login (HTTP %1): %2")
                 .arg(login.status)
                 .arg(bodyText(login)));
    // Comes before the look for the pod control, so a server without pod creation can still
    // register an account when no pod is asked for.
    if (podName.isEmpty())
        co_return std::nullopt;

    const auto podCreate = control(controls, "account", "pod");
    if (!podCreate)
        fail(QStringLiteral("The server does not support Pod creation via the account API"));
    const Reply pod = co_await api.post(*podCreate, jsonBody("name", podName));
    requireReached(pod, "Failed to create Pod");
    if (!ok(pod))
        fail(QStringLiteral("Failed to create Pod \"%1\" (HTTP %2): %3")
                 .arg(podName)
                 .arg(pod.status)
                 .arg(bodyText(pod)));
    // The plain string becomes a filled optional, so a caller who gave a pod name gets a value
    // whenever the task succeeds.
    co_return podAddressOf(pod);
}

// Logs in with the current password, finds the login entry that belongs to the e-mail, and posts
// the old and new passwords to that entry's own URL.
QCoro::Task<void> changeCssAccountPassword(
    QString email, QString newPassword, QString currentPassword, QString serverUrl)
{
    AccountApi api(serverUrl);
    const Controls index = co_await api.readIndex(false);
    const auto loginUrl = control(index, "password", "login");
    if (!loginUrl)
        throw CssAccountApiNotSupportedException(
            QStringLiteral("The server's account API does not provide password controls (CSS v7+ is required)"));

    const Reply login = co_await api.post(*loginUrl, jsonBody("email", email, "password", currentPassword));
    requireReached(login, "Account API login failed");
    // This server answers a wrong e-mail or password with 403; it means the same as 400 and 401.
    if (login.status == 400 || login.status == 401 || login.status == 403)
        throw CssWrongCredentialsException(QStringLiteral("The email or current password is incorrect"));
    if (login.status != 200)
        fail(QStringLiteral("Account API login failed (HTTP %1): %2").arg(login.status).arg(bodyText(login)));
    const auto token = authorizationOf(login);
    if (!token)
        fail(QStringLiteral("Account API login did not return an authorization token"));
    api.setToken(*token);

    QUrl passwordCreate;
    co_await readAuthenticatedIndex(api, &passwordCreate);
    // The URL that adds a password login by POST lists the existing ones by GET, so the same
    // control serves both operations.
    const Reply logins = co_await api.get(passwordCreate);
    requireReached(logins, "Failed to list password logins");
    if (logins.status != 200)
        fail(QStringLiteral("Failed to list password logins (HTTP %1): %2").arg(logins.status).arg(bodyText(logins)));
    // The entry is chosen by e-mail; when none matches, the operation ends before anything is
    // changed.
    const std::optional<QUrl> entry = passwordLoginFor(logins.body, email);
    if (!entry)
        fail(QStringLiteral("No password login found for \"%1\" on this account").arg(email));

    const Reply changed
        = co_await api.post(*entry, jsonBody("oldPassword", currentPassword, "newPassword", newPassword));
    requireReached(changed, "Failed to change the password");
    // Only 400 and 401 are read as a wrong password here; a 403, unlike at login, falls through to
    // the general failure with the server's text.
    if (changed.status == 400 || changed.status == 401)
        throw CssWrongCredentialsException(QStringLiteral("The current password is incorrect"));
    if (!ok(changed))
        fail(QStringLiteral("Failed to change the password (HTTP %1): %2").arg(changed.status).arg(bodyText(changed)));
}

} // namespace tessary::pod
