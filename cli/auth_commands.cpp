// login, status and logout: the Solid login from a terminal.
#include "auth/models/solid_oidc_config.h"
#include "auth/secure/secure_storage.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/solid_auth_manager.h"
#include "cli/cli_command.h"
#include "platform/platform_services.h"
#include "platform/url_launcher.h"
#include "pod/address/storage_root.h"
#include "pod/session/login_session.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessary::cli {
namespace {

using namespace tessary::auth;

// Shows every address it opens on stdout, so a user without a browser can copy it.
class PrintingUrlLauncher : public platform::UrlLauncher {
public:
    explicit PrintingUrlLauncher(bool openBrowser) : _openBrowser(openBrowser) { }
    bool openUrl(const QUrl& url) override
    {
        // The fully encoded form keeps spaces and special characters percent-encoded, so the
        // copied address stays in one piece.
        writeOut(url.toString(QUrl::FullyEncoded) + QLatin1Char('\n'));
        // The system launcher is tried only when a browser is wanted, and its failure leads to a
        // hint, not to a failed call.
        if (_openBrowser && !platform::makeSystemUrlLauncher()->openUrl(url))
            writeErr(QStringLiteral("could not start a browser; open the address above yourself\n"));
        // True even when no browser started: the address has been printed, so the user can still
        // open it and the caller should carry on.
        return true;
    }

private:
    bool _openBrowser;
};

// Parses "--no-browser" and "--server VALUE"; false on anything else.
bool parseOptions(QStringList args, bool allowServer, bool* noBrowser, QString* server)
{
    // Takes arguments from the front until none are left. A --server with no value after it falls
    // through to the last branch and is refused; when the option is repeated, the last value wins.
    // The outputs keep the caller's defaults for options that are not given.
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--no-browser"))
            *noBrowser = true;
        else if (allowServer && arg == QLatin1String("--server") && !args.isEmpty())
            *server = args.takeFirst();
        else
            return false;
    }
    return true;
}

// The server is taken by value so that the coroutine owns its copy. A reference could dangle once
// the coroutine is suspended.
QCoro::Task<int> login(QString server)
{
    const QString client = SolidOidcConfig::configuredClientId();
    if (client.isEmpty())
        co_return fail(QStringLiteral("no client identifier: set the oidcClientId setting or TESSARY_OIDC_CLIENT_ID"));
    if (server.trimmed().isEmpty())
        co_return fail(QStringLiteral("no Solid server given: pass --server URL_OR_WEBID or set TESSARY_POD_SERVER"));
    // Comes before the login because saving the result below already needs the storage choice to
    // be made.
    co_await chooseSecureStorageOptions();
    SolidOidcConfig config;
    config.oidcClientId = client;
    config.redirectUri = SolidOidcConfig::loopbackRedirectUri();
    // Login and logout return to the same address. It is read from the config again when the login
    // is saved, so the record holds the very address the login used.
    config.postLogoutRedirectUri = config.redirectUri;
    auto manager = std::make_shared<SolidAuthManager>(config);
    const SolidAuthData data = co_await manager->authenticate(server);
    // The record is saved before the WebID is printed, so a printed WebID means that saving did
    // not throw.
    co_await AuthDataManager::saveAuthData(data, manager, client, config.redirectUri.toString());
    writeOut(data.webId + QLatin1Char('\n'));
    co_return kExitOk;
}

QCoro::Task<int> status()
{
    // Being logged out is an answer and not an error: the exit code is still success, and both
    // optional values stay empty.
    const bool loggedIn = co_await isUserLoggedIn();
    std::optional<QString> webId;
    std::optional<QString> storage;
    if (loggedIn) {
        webId = co_await getWebId();
        // The restore reads the profile and finds the storage the pod commands work in.
        const std::optional<pod::LoginResult> restored = co_await pod::tryRestoreSession();
        if (restored)
            storage = pod::rememberedStorageRoot(restored->webId);
    }
    // An absent value becomes an explicit null, so the keys are present in either case. Logged
    // out, the line reads {"loggedIn":false,"storage":null,"webId":null}, as QJsonObject sorts its
    // keys.
    const auto orNull
        = [](const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); };
    const QJsonObject out{{"loggedIn", loggedIn}, {"webId", orNull(webId)}, {"storage", orNull(storage)}};
    writeOut(QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n');
    co_return kExitOk;
}

QCoro::Task<int> logout()
{
    co_await chooseSecureStorageOptions();
    // Must run before the check below, which takes a missing manager to mean that no complete
    // login was loaded.
    co_await AuthDataManager::loadAuthData();
    if (!AuthDataManager::currentManager())
        co_await SolidAuthSessionStore().clearSession(); // an unfinished login's leftovers
    // Provider end-session, the security key and every pod cache forgotten, the pod client closed.
    const bool removed = co_await pod::logoutPod();
    if (!removed)
        co_return fail(QStringLiteral("the login record could not be removed from the keyring"));
    writeOut(QStringLiteral("logged out\n"));
    co_return kExitOk;
}

// Failures become "error: …" inside the coroutine: QCoro::waitFor never returns from a throwing task.
QCoro::Task<int> reportingFailures(QCoro::Task<int> task)
{
    // Kept outside the try block so that the text outlives the caught exception and is still there
    // for fail().
    QString message;
    try {
        const int code = co_await std::move(task);
        co_return code;
    } catch (const std::exception& e) {
        message = errorText(e);
    }
    co_return fail(message);
}

int runTask(QCoro::Task<int> task)
{
    // The task is moved in because a QCoro task cannot be copied. waitFor runs an event loop until
    // the wrapped task ends, which lets this synchronous command wait for network replies.
    return QCoro::waitFor(reportingFailures(std::move(task)));
}

int loginCommand(const QStringList& args)
{
    bool noBrowser = false;
    // The default is set before parsing, so --server replaces it only when given. If both are
    // blank, login() reports it.
    QString server = SolidAuthManager::defaultServer();
    if (!parseOptions(args, true, &noBrowser, &server))
        return usageError("login");
    // The launcher has to be in place before the task starts, as the login opens its address while
    // it runs.
    platform::PlatformServices::provide<platform::UrlLauncher>(std::make_shared<PrintingUrlLauncher>(!noBrowser));
    return runTask(login(server));
}

int statusCommand(const QStringList& args)
{
    if (!args.isEmpty())
        return usageError("status");
    return runTask(status());
}

int logoutCommand(const QStringList& args)
{
    bool noBrowser = false;
    QString unused;
    // With allowServer false, --server is refused like an unknown option and `unused` is never
    // written.
    if (!parseOptions(args, false, &noBrowser, &unused))
        return usageError("logout");
    platform::PlatformServices::provide<platform::UrlLauncher>(std::make_shared<PrintingUrlLauncher>(!noBrowser));
    return runTask(logout());
}

const CommandRegistration loginRegistration({"login", "login [--server URL_OR_WEBID] [--no-browser]", &loginCommand});
const CommandRegistration statusRegistration({"status", "status", &statusCommand});
const CommandRegistration logoutRegistration({"logout", "logout [--no-browser]", &logoutCommand});

} // namespace
} // namespace tessary::cli
