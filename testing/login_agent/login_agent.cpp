/*
 * Carries a login or logout through the server's pages with plain HTTP requests in place of a
 * browser. openUrl() starts runInBackground(), which hands the address to confirmLogout() or
 * completeLogin(), and the latter chooses between the JSON and the HTML form flow. Both login
 * flows follow redirects by hand until one leaves the server; that one is the app's answer and
 * goes to deliver(). Failed steps throw, and runInBackground() turns the exception into
 * _lastError. The flows share _network, whose cookie jar keeps the server's session from one
 * request to the next.
 */
#include "testing/login_agent/login_agent.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

#include <stdexcept>

namespace tessary::testing {
namespace {

// What is kept of an answer once its QNetworkReply is gone. The location is already absolute, and
// empty when the server sent none.
struct Reply {
    int status = 0;
    QByteArray body;
    QUrl location;
};

// The coroutine can resume from inside the reply's own finished signal, where Qt forbids deleting
// the reply directly, so deletion waits for the event loop.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// The request, verb and body are taken by value so that they live in the coroutine frame across
// the await; the network manager is a reference and must outlive the task. HTTP error statuses
// come back as ordinary replies for the caller to judge, and an exception is thrown only when no
// status arrived.
QCoro::Task<Reply> send(QNetworkAccessManager& network, QByteArray verb, QNetworkRequest request, QByteArray body = {})
{
    // Qt 6 would otherwise follow redirects itself, and the callers would never see the Location
    // that tells them whether the flow has left the server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30000);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(network.sendCustomRequest(request, verb, body));
    co_await reply.get();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    const QByteArray location = reply->rawHeader("Location");
    if (!location.isEmpty())
        out.location = request.url().resolved(QUrl::fromEncoded(location));
    // The attribute is unset when no HTTP answer came, for example on a refused connection, and
    // toInt() then gives 0.
    if (out.status == 0)
        throw std::runtime_error(
            "login agent: " + request.url().toString().toStdString() + ": " + reply->errorString().toStdString());
    co_return out;
}

QNetworkRequest accountRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json"); // no Content-Type on GETs: the server answers 500
    return request;
}

// Quotes at most the first 300 bytes of the body, to keep the message readable. As it never
// returns, callers can use the reply after their check without an else branch.
[[noreturn]] void fail(const QString& step, const Reply& reply)
{
    throw std::runtime_error(QStringLiteral("login agent: %1 answered HTTP %2: %3")
                                 .arg(step)
                                 .arg(reply.status)
                                 .arg(QString::fromUtf8(reply.body.left(300)))
                                 .toStdString());
}

// The port counts too, so an app listening on another port of the same host is a different server.
// This is what lets the flows recognise the app's loopback address while the test server also runs
// on localhost.
bool sameServer(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// Gives the decoded value of a double-quoted attribute, or an empty string when there is no match.
// "&amp;" has to be decoded last: "&amp;lt;" stands for the text "&lt;", and decoding the
// ampersand first would turn it into "<".
QString attribute(const QString& tag, const char* name)
{
    const QRegularExpression pattern(QStringLiteral(R"re(\b%1\s*=\s*"([^"]*)")re").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    QString value = pattern.match(tag).captured(1);
    value.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// attribute() cannot tell a missing attribute from one without a value, such as a bare "checked",
// so this looks for the name alone. The name must follow white space and end at a space, "=", ">"
// or the end of the tag.
bool hasAttribute(const QString& tag, const char* name)
{
    return QRegularExpression(
        QStringLiteral(R"re(\s%1(\s|=|/?>|$))re").arg(QLatin1String(name)), QRegularExpression::CaseInsensitiveOption)
        .match(tag)
        .hasMatch();
}

// A form of an HTML page as the browser would submit it: its fields with their current values.
struct HtmlForm {
    // Absolute. A form without an action submits to its own page, because resolving an empty
    // address gives the page's address back.
    QUrl action;
    // In page order. Password values are left out, so the caller has to add its own.
    QList<QPair<QString, QString>> fields;
    bool asksPassword = false;
    bool asksConsent = false; // a submit button named "consent"
};

// Reads the forms with patterns rather than an HTML parser, which is enough for simple login
// pages. The result keeps page order and includes forms that ask for neither password nor consent;
// the caller picks.
QList<HtmlForm> formsOf(const QString& html, const QUrl& page)
{
    // The lazy body match ends each form at its first closing tag, so two forms on a page stay
    // apart. The dot has to match line breaks because forms span several lines.
    static const QRegularExpression formPattern(QStringLiteral(R"re(<form\b([^>]*)>(.*?)</form>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression controlPattern(
        QStringLiteral(R"re(<(input|button)\b[^>]*>)re"), QRegularExpression::CaseInsensitiveOption);
    QList<HtmlForm> forms;
    for (auto form = formPattern.globalMatch(html); form.hasNext();) {
        const auto match = form.next();
        HtmlForm out;
        out.action = page.resolved(QUrl(attribute(match.captured(1), "action")));
        for (auto control = controlPattern.globalMatch(match.captured(2)); control.hasNext();) {
            const auto c = control.next();
            const QString tag = c.captured(0);
            const QString name = attribute(tag, "name");
            const QString type = attribute(tag, "type").toLower();
            // A browser sends only the button that was pressed, so buttons never become fields
            // here; they only show what kind of form this is.
            if (c.captured(1).compare(QLatin1String("button"), Qt::CaseInsensitive) == 0) {
                out.asksConsent = out.asksConsent || name == QLatin1String("consent");
                continue;
            }
            if (type == QLatin1String("password"))
                out.asksPassword = true;
            // Like a browser, skips controls without a name and boxes that are not ticked. Hidden
            // inputs pass through, since the server expects their values back. Submit and password
            // inputs are dropped because completeFormLogin() appends the password or consent
            // answer itself.
            if (name.isEmpty() || type == QLatin1String("submit") || type == QLatin1String("password")
                || ((type == QLatin1String("checkbox") || type == QLatin1String("radio"))
                    && !hasAttribute(tag, "checked")))
                continue;
            out.fields.append({name, attribute(tag, "value")});
        }
        forms.append(out);
    }
    return forms;
}

// Encoding both halves keeps separators inside a value from splitting it: a password "a&b=c" is
// sent as "a%26b%3Dc".
QByteArray encodedForm(const QList<QPair<QString, QString>>& fields)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return pairs.join('&');
}

} // namespace

LoginAgent::LoginAgent(Options options) : _options(std::move(options)) { }

// True means only that the flow was started. Its outcome is never read from the task; it shows in
// lastError() and finishedFlows().
bool LoginAgent::openUrl(const QUrl& url)
{
    _opened.append(url);
    QCoro::connect(runInBackground(url), &_network, [] {});
    return true;
}

// Takes the address by value, since openUrl() returns while the flow is still running. Exceptions
// must end here because nobody awaits the result.
QCoro::Task<void> LoginAgent::runInBackground(QUrl url)
{
    try {
        if (isLogoutUrl(url))
            co_await confirmLogout(url);
        else
            co_await completeLogin(url);
        // Cleared only on success, so the error always describes the flow that finished last.
        _lastError.reset();
    } catch (const std::exception& e) {
        _lastError = QString::fromUtf8(e.what());
        qWarning().noquote() << e.what();
    }
    // Raised last, after success and failure alike, so a test that sees the count grow can already
    // read the matching _lastError.
    ++_finished;
}

// Anything but 200 is a failure. If `location` is given, it receives the "location" member of the
// answer, or an empty address when there is none. Both `url` and `location` are used after the
// await, so they must outlive the task; the callers await it at once with their own locals.
QCoro::Task<QByteArray> LoginAgent::postJson(const QUrl& url, QByteArray body, QUrl* location)
{
    QNetworkRequest request = accountRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const Reply reply = co_await send(_network, "POST", request, body);
    if (reply.status != 200)
        fail(url.path(), reply);
    if (location)
        *location = QUrl(QJsonDocument::fromJson(reply.body).object().value("location").toString());
    co_return reply.body;
}

bool LoginAgent::isLogoutUrl(const QUrl& url)
{
    return url.path().endsWith(QLatin1String("/session/end")) || url.path().endsWith(QLatin1String("/logout"));
}

QCoro::Task<void> LoginAgent::completeLogin(QUrl authorizationUrl)
{
    // Community Solid Server's provider lives under /.oidc/ and its pages answer JSON.
    if (authorizationUrl.path().contains(QLatin1String("/.oidc/")))
        co_await completeAccountApiLogin(authorizationUrl);
    else
        co_await completeFormLogin(authorizationUrl);
}

// The hook runs before the delivery check, so it sees the redirect even when deliverRedirect is
// false. The app's listener must answer 200, otherwise the flow counts as failed.
QCoro::Task<void> LoginAgent::deliver(QUrl redirect)
{
    if (_options.tamperRedirect)
        redirect = _options.tamperRedirect(redirect);
    if (!_options.deliverRedirect)
        co_return;
    const Reply delivered = co_await send(_network, "GET", QNetworkRequest(redirect));
    if (delivered.status != 200)
        fail(QStringLiteral("the app's redirect address"), delivered);
}

// Each round requests one page. A redirect within the server moves on to the next page, a login or
// consent form is filled in and submitted, and a redirect to another server ends the flow.
QCoro::Task<void> LoginAgent::completeFormLogin(QUrl authorizationUrl)
{
    const QByteArray get = "GET";
    QUrl next = authorizationUrl;
    // The limit turns an endless redirect loop into an error. A plain redirect uses up one round,
    // and so does a page together with its submitted form.
    for (int step = 0; step < 12; ++step) {
        QNetworkRequest request(next);
        request.setRawHeader("Accept", "text/html");
        const Reply reply = co_await send(_network, get, request);
        if (reply.status >= 300 && reply.status < 400 && !reply.location.isEmpty()) {
            if (!sameServer(reply.location, authorizationUrl)) {
                co_await deliver(reply.location);
                co_return;
            }
            next = reply.location;
            continue;
        }
        if (reply.status != 200)
            fail(next.path(), reply);
        const QList<HtmlForm> forms = formsOf(QString::fromUtf8(reply.body), next);
        // A page can hold other forms too, so the first one asking for a password or consent is
        // taken.
        const auto form = std::find_if(
            forms.begin(), forms.end(), [](const HtmlForm& f) { return f.asksPassword || f.asksConsent; });
        if (form == forms.end())
            fail(QStringLiteral("%1 (no login or consent form)").arg(next.path()), reply);
        QList<QPair<QString, QString>> fields;
        // Fields go back as the page supplied them, except "username" on a login form, which takes
        // the configured name or else the email.
        for (const auto& [name, value] : form->fields) {
            if (form->asksPassword && name == QLatin1String("username"))
                fields.append({name, _options.username.isEmpty() ? _options.email : _options.username});
            else
                fields.append({name, value});
        }
        // A form that asks for both is treated as a login, and no consent is added to it.
        if (form->asksPassword)
            fields.append({QStringLiteral("password"), _options.password});
        else
            fields.append({QStringLiteral("consent"), QStringLiteral("true")});
        QNetworkRequest post(form->action);
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const Reply answer = co_await send(_network, "POST", post, encodedForm(fields));
        // An accepted form answers with a redirect. A 200 here typically means that the page was
        // shown again, so it is reported instead of being read as the next step.
        if (answer.status < 300 || answer.status >= 400 || answer.location.isEmpty())
            fail(
                QStringLiteral("%1 form").arg(form->asksPassword ? QStringLiteral("login") : QStringLiteral("consent")),
                answer);
        if (!sameServer(answer.location, authorizationUrl)) {
            co_await deliver(answer.location);
            co_return;
        }
        next = answer.location;
    }
    throw std::runtime_error("login agent: the login did not end in a redirect");
}

// Each round requests `next`, which must redirect. While the redirect stays on the server, the
// prompt resource is asked which answer is due, that answer is posted, and the location in the
// JSON reply becomes the new `next`. Account, login and consent prompts may therefore come in any
// order or be skipped.
QCoro::Task<void> LoginAgent::completeAccountApiLogin(QUrl authorizationUrl)
{
    const QUrl base = authorizationUrl.resolved(QUrl(QStringLiteral("/")));
    const QUrl promptUrl = base.resolved(QUrl(QStringLiteral(".account/oidc/prompt/")));
    const QUrl passwordUrl = base.resolved(QUrl(QStringLiteral(".account/login/password/")));
    const QUrl pick = base.resolved(QUrl(QStringLiteral(".account/oidc/pick-webid/")));
    const QUrl consentUrl = base.resolved(QUrl(QStringLiteral(".account/oidc/consent/")));
    const QByteArray get = "GET";
    QUrl next = authorizationUrl;
    for (int step = 0; step < 12; ++step) {
        const Reply reply = co_await send(_network, get, accountRequest(next));
        if (reply.status < 300 || reply.status >= 400 || reply.location.isEmpty())
            fail(next.path(), reply);
        if (!sameServer(reply.location, base)) {
            // The authorization response for the app.
            co_await deliver(reply.location);
            co_return;
        }

        const Reply prompt = co_await send(_network, get, accountRequest(promptUrl));
        const QString kind = QJsonDocument::fromJson(prompt.body).object().value("prompt").toString();
        if (kind == QLatin1String("account")) {
            // Filled member by member: g++ 12 fails on brace lists of literals inside coroutines.
            QJsonObject credentials;
            credentials.insert(QStringLiteral("email"), _options.email);
            credentials.insert(QStringLiteral("password"), _options.password);
            credentials.insert(QStringLiteral("remember"), true);
            co_await postJson(passwordUrl, QJsonDocument(credentials).toJson(QJsonDocument::Compact), &next);
        } else if (kind == QLatin1String("login")) {
            // The first WebID offered is used. For an empty list at(0) gives an undefined value
            // and so an empty string, which the check below reports.
            const Reply choices = co_await send(_network, get, accountRequest(pick));
            const QString webId
                = QJsonDocument::fromJson(choices.body).object().value("webIds").toArray().at(0).toString();
            if (webId.isEmpty())
                fail(QStringLiteral("WebID choice (no WebID)"), choices);
            QJsonObject choice;
            choice.insert(QStringLiteral("webId"), webId);
            choice.insert(QStringLiteral("remember"), true);
            co_await postJson(pick, QJsonDocument(choice).toJson(QJsonDocument::Compact), &next);
        } else if (kind == QLatin1String("consent")) {
            co_await postJson(consentUrl, QByteArray(R"({"remember":true})"), &next);
        } else {
            fail(QStringLiteral("prompt \"%1\"").arg(kind), prompt);
        }
        // postJson() overwrites `next` even when the reply has no location, so an empty address is
        // caught here before the next round would request it.
        if (next.isEmpty())
            throw std::runtime_error("login agent: the account step gave no location");
    }
    throw std::runtime_error("login agent: the login did not end in a redirect");
}

// An address ending in "/session/end" shows a form that has to be confirmed; other logout
// addresses are done after a single request.
QCoro::Task<void> LoginAgent::confirmLogout(QUrl endSessionUrl)
{
    if (!endSessionUrl.path().endsWith(QLatin1String("/session/end"))) {
        // No confirmation page: the provider ends the session and sends the browser on.
        const Reply done = co_await send(_network, "GET", QNetworkRequest(endSessionUrl));
        if (done.status >= 400)
            fail(QStringLiteral("end-session address"), done);
        if (!done.location.isEmpty() && !sameServer(done.location, endSessionUrl) && _options.deliverRedirect)
            co_await send(_network, "GET", QNetworkRequest(done.location));
        co_return;
    }
    const Reply page = co_await send(_network, "GET", QNetworkRequest(endSessionUrl));
    if (page.status != 200)
        fail(QStringLiteral("end-session page"), page);
    // The form must be posted back with the xsrf value from this very page. Both patterns need
    // double quotes, and the second needs value right after name.
    static const QRegularExpression action(QStringLiteral(R"re(<form[^>]*action="([^"]+)")re"));
    static const QRegularExpression xsrf(QStringLiteral(R"re(name="xsrf"\s+value="([^"]+)")re"));
    const QString html = QString::fromUtf8(page.body);
    const auto actionMatch = action.match(html);
    const auto xsrfMatch = xsrf.match(html);
    if (!actionMatch.hasMatch() || !xsrfMatch.hasMatch())
        fail(QStringLiteral("end-session page (no confirmation form)"), page);
    QNetworkRequest confirm(endSessionUrl.resolved(QUrl(actionMatch.captured(1))));
    confirm.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem("xsrf", xsrfMatch.captured(1));
    form.addQueryItem("logout", "yes");
    const Reply done = co_await send(_network, "POST", confirm, form.toString(QUrl::FullyEncoded).toLatin1());
    if (done.status >= 400)
        fail(QStringLiteral("end-session confirmation"), done);
    // Followed only when it leads off the server, as a browser would return to the app. Unlike in
    // deliver(), the answer is not checked and tamperRedirect is not applied.
    if (!done.location.isEmpty() && !sameServer(done.location, endSessionUrl) && _options.deliverRedirect)
        co_await send(_network, "GET", QNetworkRequest(done.location));
}

} // namespace tessary::testing
