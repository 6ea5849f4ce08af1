/*
 * Drives the login page from its opening until the app or the pod setup takes over. Opening the
 * page clears a session that was not to be kept, then tries to restore a saved one through
 * performContinue. A typed login runs through performLogin, handleLogin and proceedWithPodSetup.
 * The flows are coroutines that can outlive the page, so they hold a QPointer to the model and
 * test it after waits before touching members. _busy bars a second login, and _dialogCanceled
 * tells a waiting login that the user gave up.
 */
#include "ui_kit/login/solid_login_model.h"

#include "auth/oidc/oidc_client.h"
#include "auth/secure/keyring_errors.h"
#include "auth/session/auth_session.h"
#include "auth/session/solid_auth_session_store.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/start_reads.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_session.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/elements/tips.h"
#include "ui_kit/forms/create_account_popup.h"
#include "ui_kit/login/login_assets.h"
#include "ui_kit/login/login_settings.h"
#include "ui_kit/login/login_styles.h"
#include "ui_kit/login/restored_start.h"
#include "ui_kit/login/secure_storage_notice.h"
#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/login_services/browser_focus.h"
#include "ui_kit/login_services/busy_dialog.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/login_services/theme_notifier.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_prompt.h"

#include <QCoroTimer>
#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>

namespace tessary::ui {
namespace {

// The names under which the page's choices are stored. Renaming one loses the value users already
// have, and for the startup mark also a pending request to clear the session.
const QString staySignedInKey = QStringLiteral("veltrix_stay_signed_in");
const QString clearOnStartupKey = QStringLiteral("veltrix_clear_session_on_startup");
const QString lastServerKey = QStringLiteral("veltrix_last_server");
const QString lastWebIdKey = QStringLiteral("veltrix_last_webid");

QString messageOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

SolidMessages& messages()
{
    return SolidMessages::instance();
}

QCoro::Task<void> pause(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine's frame, so the wait leaves the event loop running and ends
    // with the coroutine.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<bool> defaultAskForKey()
{
    co_return co_await getKeyFromUserIfRequired();
}

QCoro::Task<bool> defaultOpenRegister(QPointer<QQuickItem> context, QString server)
{
    co_return co_await createAccountPopup(context, server);
}

QCoro::Task<NetworkStatus> defaultDiagnose(QString address)
{
    co_return co_await diagnoseConnection(address);
}

QCoro::Task<void> defaultSecureStorageError(QPointer<QQuickItem> context, QString error)
{
    // SNAP_NAME is set by the snap system for programs it starts; elsewhere it is empty and
    // snapKeyringNotice returns nothing. The snap dialog is preferred because it shows the command
    // apart from the text around it.
    const QString snapName = qEnvironmentVariable("SNAP_NAME");
    if (auto snap = snapKeyringNotice(error, snapName)) {
        co_await showSnapKeyringDialog(context, *snap);
        co_return;
    }
    MessageDialogContent content;
    content.title = QStringLiteral("Cannot access secure storage");
    content.text = secureStorageErrorText(error, snapName);
    content.icon = QStringLiteral("lock");
    content.maxWidth = 620;
    co_await showMessageDialog(context, content);
}

} // namespace

SolidLoginHooks& SolidLoginModel::hooks()
{
    // One set shared by all models and handed out by reference, so a replaced hook applies to
    // every later call. The initialisers follow the order of the struct's members.
    static SolidLoginHooks hooks{defaultAskForKey, defaultOpenRegister, defaultDiagnose, defaultSecureStorageError};
    return hooks;
}

// ---- pure rules ---------------------------------------------------------------------------------

QVariantMap structureResultMap(const pod::StructureTestResult& result)
{
    // proceedWithPodSetup passes this map on as "result" in the setup information, so its keys are
    // part of what showSetup receives.
    QVariantMap map;
    map.insert(QStringLiteral("folders"), result.folders);
    map.insert(QStringLiteral("files"), result.files);
    map.insert(QStringLiteral("folderNames"), result.folderNames);
    map.insert(QStringLiteral("fileNames"), result.fileNames);
    return map;
}

bool isPodUpdateMode(const pod::StructureTestResult& result)
{
    // A complete pod, or a result that lists nothing, is not an update.
    if (result.complete || (result.folders.isEmpty() && result.files.isEmpty() && result.fileNames.isEmpty()))
        return false;
    try {
        // Only the last part of the path is compared, as "a/b/keys.ttl" gives "keys.ttl". An
        // incomplete pod whose encryption key file is not listed counts as set up earlier and
        // needing an update; with the key file listed it is a first setup. If the path cannot be
        // had, the answer is also a first setup.
        const QString keyFile = pod::getEncKeyPath().section(QLatin1Char('/'), -1);
        return !result.fileNames.contains(keyFile);
    } catch (const std::exception& e) {
        qWarning().noquote() << "isPodUpdateMode failed: " + messageOf(e);
    }
    return false;
}

QString appNameForMessages(const QString& packageName)
{
    QString name = packageName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("the App");
    // "notepod" becomes "Notepod" and then "NotePod". A plain "pod" is already "Pod" after the
    // first step, and the case-sensitive pattern leaves it so.
    name = name.left(1).toUpper() + name.mid(1);
    name.replace(QRegularExpression(QStringLiteral("pod$")), QStringLiteral("Pod"));
    return name;
}

std::optional<QString> completeServer(const QString& typed, const QStringList& servers)
{
    if (typed.isEmpty())
        return std::nullopt;
    // A completion is offered only when it is unambiguous and adds something. With "alpha" and
    // "alto" listed, "al" gives nothing, "alp" gives "alpha", and "ALPHA" gives nothing because it
    // is already whole.
    QStringList matches;
    for (const QString& server : servers)
        if (server.startsWith(typed, Qt::CaseInsensitive))
            matches << server;
    if (matches.size() != 1 || matches.first().compare(typed, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return matches.first();
}

QString secureStorageErrorText(const QString& error, const QString& snapName)
{
    switch (auth::keyringFailureOf(error)) {
    case auth::KeyringFailure::locked:
        return QStringLiteral(
            "Your system keyring is locked, so saved login credentials cannot be read.\n\n"
            "On Linux, unlock the GNOME keyring and try again:\n\n"
            "  • Install the keyring tools:\n      sudo apt install gnome-keyring seahorse\n\n"
            "  • Open Seahorse (Passwords and Keys), then\n    File → New → Password Keyring, name it \"Login\",\n"
            "    and set a blank password (or your login password).\n\n"
            "After that the keyring unlocks automatically when you log in, and the app can store and read your "
            "credentials.");
    case auth::KeyringFailure::noSecretService:
        // Inside a snap the advice to install a keyring would not help, so this case leaves the
        // switch and the snap text below is used.
        if (snapKeyringNotice(error, snapName))
            break;
        return QStringLiteral(
            "No keyring service is running on this desktop, so login credentials cannot be stored or read.\n\n"
            "On Linux, install a Secret Service provider such as the GNOME keyring:\n\n"
            "      sudo apt install gnome-keyring\n\n"
            "then log out of the desktop and back in (or start gnome-keyring-daemon), and start the app again.");
    case auth::KeyringFailure::other:
        break;
    }
    // Reached by unclassified errors as well as by the case above; an error that does not match
    // the snap pattern ends with its own text as the details.
    if (const auto snap = snapKeyringNotice(error, snapName))
        return snap->intro + QStringLiteral("\n\n    ") + snap->command + QStringLiteral("\n\n") + snap->outro;
    return QStringLiteral(
               "The app could not read or write the system secure storage, so login cannot continue.\n\nDetails:\n")
        + error;
}

std::optional<QString> originOf(const QString& address)
{
    // Strict parsing and the demand for a scheme mean that a bare server name has no origin.
    // Callers must treat the empty answer as "cannot compare", not as "different".
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme().isEmpty())
        return std::nullopt;
    // The port is written out so that equal origins compare equal as text: https without a port
    // and https with port 443 both end in ":443". Another scheme without a port ends in ":-1".
    const int port = url.port(url.scheme() == QLatin1String("http") ? 80
            : url.scheme() == QLatin1String("https")                ? 443
                                                                    : -1);
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(port);
}

bool redirectPortTaken(const QStringList& redirectUris)
{
    if (redirectUris.isEmpty())
        return false;
    // This must be the URI the login itself uses, so it comes from the same pickRedirectUri.
    const QUrl redirect(pod::pickRedirectUri(redirectUris));
    const QHostAddress address(redirect.host());
    // Only a numeric loopback address is tested. A host name gives a null address here and the
    // answer false.
    if (address.isNull() || !address.isLoopback())
        return false;
    QTcpServer probe;
    // The port is tested by trying to listen on it. Failures other than an address in use, such as
    // a missing permission, do not count as taken. The probe closes on return and gives the port
    // back.
    return !probe.listen(address, quint16(redirect.port(80)))
        && probe.serverError() == QAbstractSocket::AddressInUseError;
}

// ---- the page -----------------------------------------------------------------------------------

SolidLoginModel::SolidLoginModel(QObject* parent) : QObject(parent)
{
    // The hint waits 200 ms, so a login that finishes sooner stops the timer and never shows it.
    _browserHint.setSingleShot(true);
    _browserHint.setInterval(200);
    connect(&_browserHint, &QTimer::timeout, this,
        [] { messages().show(QStringLiteral("Please complete the login process in your browser..."), 15000); });
    // A browser that opened somewhere else, or not at all: the address to open by hand.
    _linkOffer.setSingleShot(true);
    _linkOffer.setInterval(linkOfferDelayMs);
    connect(&_linkOffer, &QTimer::timeout, this, [this] {
        // handleLogin starts this timer before the attempt, so the address is read when the timer
        // fires and may still be empty.
        const QUrl page = auth::OidcClient::pendingLoginAddress();
        if (_busyDialog && !page.isEmpty())
            _busyDialog->offerLink(page.toString(QUrl::FullyEncoded));
    });
}

SolidLoginModel::~SolidLoginModel()
{
    // The busy dialog must not stay open without the model that closes it. Flows still waiting
    // find their QPointer empty and stop.
    closeBusyDialog();
}

QString SolidLoginModel::defaultServer() const
{
    // A blank setting counts as none and gives way to the general default, which may itself be
    // empty.
    return _defaultServer && !_defaultServer->trimmed().isEmpty() ? _defaultServer->trimmed() : defaultPodServer();
}

void SolidLoginModel::setDefaultServer(const QString& server)
{
    _defaultServer = server;
    Q_EMIT settingsChanged();
}

void SolidLoginModel::setPageWidth(qreal width)
{
    if (qFuzzyCompare(width, _pageWidth))
        return;
    _pageWidth = width;
    Q_EMIT layoutChanged();
}

void SolidLoginModel::setServerText(const QString& text)
{
    if (text == _serverText)
        return;
    _serverText = text;
    Q_EMIT serverTextChanged();
}

QStringList SolidLoginModel::knownServers() const
{
    QStringList servers = knownSolidServers();
    // The page's own default leads, as the first entry is the default everywhere.
    if (const QString server = defaultServer(); !server.isEmpty()) {
        // Removing before prepending moves a known server to the front instead of listing it
        // twice.
        servers.removeAll(server);
        servers.prepend(server);
    }
    // The 11 public servers and the general default make 12. A page default different from all of
    // these makes 13, and the last public server drops out.
    return servers.mid(0, 12);
}

QString SolidLoginModel::serverOrDefault() const
{
    // Can still be empty when nothing is typed and no default is set; performLogin tests for that.
    const QString typed = _serverText.trimmed();
    return typed.isEmpty() ? defaultServer() : typed;
}

QString SolidLoginModel::loginTooltip()
{
    return tip(QStringLiteral("Login"),
        QStringLiteral("Click here to log in to a Solid server of your choice to access your\nprivate data. If a "
                       "cached session exists for the specified server it will be\nreused automatically. If the "
                       "cached session belongs to a different server it\nwill be cleared and a fresh browser "
                       "login will be initiated against the newly\nspecified server. Otherwise a browser popup "
                       "will connect you to the specified\nSolid server where you can log in with your username "
                       "and password. This app\ndoes not need to know your username or password. The app will "
                       "use a token from\nthe server to establish your secure connection."));
}

QString SolidLoginModel::registerTooltip()
{
    return QStringLiteral(
        "\n**Register**\n\nClick here to connect to your Solid server of choice to register for\nan account. Once you "
        "have an account on any Solid server of choice you will be\nable to save data onto your Data Vault on that "
        "server. Many Solid servers are\navailable, or you can host your own free community supported server. There "
        "are\nfreely available servers, commercial servers, and government run servers\navailable. A list of Solid "
        "servers is kept at https://solidproject.org/for-developers#hosted-pod-services.");
}

QString SolidLoginModel::staySignedInTooltip()
{
    return tipText(QStringLiteral("Stay signed in"),
        QStringLiteral("When ticked, your login session will be cached so you can skip the browser login "
                       "next time. Untick to require a fresh login on every launch."));
}

QString SolidLoginModel::serverTooltip()
{
    return tip(QStringLiteral("Solid Server"),
        QStringLiteral("This text field contains the Solid server you will connect to\nwhere your data is "
                       "hosted. It is also used as the base of the URI (Uniform\nResource Identifier) that will "
                       "be used for your WebID. A WebID is a\ndecentralised identity that allows you to have a "
                       "globally unique identifier for\nyour data store."));
}

void SolidLoginModel::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    Q_EMIT stateChanged();
}

void SolidLoginModel::setAutoLoginChecking(bool checking)
{
    if (checking == _autoLoginChecking)
        return;
    _autoLoginChecking = checking;
    Q_EMIT stateChanged();
}

void SolidLoginModel::closeBusyDialog()
{
    if (_busyDialog)
        _busyDialog->close();
    _busyDialog.clear();
}

void SolidLoginModel::loadDefaultStructure()
{
    if (_structureLoaded)
        return;
    // Set before the work, so only the first call has an effect; an app directory assigned later
    // is not picked up. The directory name goes to the pod session before the folder and file
    // lists are generated.
    _structureLoaded = true;
    if (!_appDirectory.isEmpty())
        pod::PodSession::active().setAppDirName(_appDirectory);
    _defaultFolders = pod::generateDefaultFolders();
    _defaultFiles = pod::generateDefaultFiles();
}

void SolidLoginModel::start(QQuickItem* page)
{
    // The returned task is dropped and the flow runs on by itself; guarded() logs its failure,
    // since no caller waits for one.
    guarded(pageStart(page), "page start");
}

void SolidLoginModel::login()
{
    guarded(performLogin(), "performLogin");
}

void SolidLoginModel::tryAnotherAccount()
{
    guarded(performTryAnotherAccount(), "performTryAnotherAccount");
}

QCoro::Task<void> SolidLoginModel::pageStart(QPointer<QQuickItem> page)
{
    QPointer<SolidLoginModel> self(this);
    _page = page;
    SolidThemeNotifier::instance().initialize();
    auto preferences = platform::preferences();
    // Without a stored choice the user stays signed in; checkAutoLogin reads the preference with
    // the same default.
    _staySignedIn = preferences->getBool(staySignedInKey).value_or(true);
    Q_EMIT staySignedInChanged();
    const QString lastServer = preferences->getString(lastServerKey).value_or(QString()).trimmed();
    // The server used last replaces any text the app put in the field. The default fills the field
    // only when both are blank.
    if (!lastServer.isEmpty())
        setServerText(lastServer);
    else if (_serverText.trimmed().isEmpty())
        setServerText(defaultServer());
    // The text filled in here counts as typed, so deleting from it does not trigger a completion
    // in serverEdited.
    _typedLength = int(_serverText.size());
    // The resolved names are kept apart from the configured ones, which are passed on unchanged in
    // the login configuration below.
    _logoSource = SolidLoginAssetHelper::resolveAssetWithFallback(_logo, SolidLoginAssetHelper::defaultIcon());
    _imageSource = SolidLoginAssetHelper::resolveAssetWithFallback(_image, SolidLoginAssetHelper::defaultPicture());
    _imagesResolved = true;

    if (_messageConfig)
        messages().configure(*_messageConfig);
    if (_changeKeyButtonStyle)
        SolidAuthHandler::instance().configureChangeKeyButton(*_changeKeyButtonStyle);
    SolidAuthHandler::instance().autoConfigureFromLogin(SolidLoginConfig{
        _title, _appDirectory, defaultServer(), _logo, _image, _homeLink, _oidcClientId, _redirectUris});
    loadDefaultStructure();
    _appVersion = pod::getAppNameVersion().version;
    Q_EMIT stateChanged();
    // Key generation and discovery start now; the login takes them when they are done.
    pod::prewarmSolidAuthenticate(_oidcClientId, _redirectUris);

    // This has to finish before checkAutoLogin, or a session that was not to be kept would be
    // restored.
    co_await clearSessionIfRequired();
    if (!self)
        co_return;
    // Set before the automatic login is tried; that attempt has its own flag, _autoLoginChecking.
    _startupDone = true;
    Q_EMIT stateChanged();
    co_await checkAutoLogin();
}

QCoro::Task<void> SolidLoginModel::clearSessionIfRequired()
{
    auto preferences = platform::preferences();
    if (!preferences->getBool(clearOnStartupKey).value_or(false))
        co_return;
    // The last login asked not to be kept: its record, the session key pair, the client's tokens and
    // the stored security key all go.
    try {
        co_await pod::deleteLogIn();
        co_await auth::SolidAuthSessionStore().clearSession();
        co_await auth::OidcClient::removeStoredTokens(auth::createSolidTokenStore());
        co_await pod::KeyManager::forgetSecurityKey();
        // The mark is removed last. If an earlier step raises, it stays and the next start tries
        // the clearing again.
        preferences->remove(clearOnStartupKey);
    } catch (const std::exception& e) {
        qWarning().noquote() << "clearSessionIfRequired failed: " + messageOf(e);
    }
    // Runs after a failure too, so the rest of the app does not go on showing a login.
    SolidLoginStatusNotifier::instance().markLoggedOut();
}

QCoro::Task<bool> SolidLoginModel::checkAutoLogin()
{
    QPointer<SolidLoginModel> self(this);
    if (!platform::preferences()->getBool(staySignedInKey).value_or(true))
        co_return false;
    setAutoLoginChecking(true);
    // A failed restore leaves this empty and is handled like having no session: the login page
    // simply stays.
    std::optional<pod::LoginResult> session;
    try {
        session = co_await pod::tryRestoreSession();
    } catch (const std::exception& e) {
        qWarning().noquote() << "_checkAutoLogin: tryRestoreSession failed: " + messageOf(e);
    }
    if (!self)
        co_return false;
    if (!session) {
        setAutoLoginChecking(false);
        co_return false;
    }
    loadDefaultStructure();
    const bool continued = co_await performContinue();
    if (!self)
        co_return continued;
    // The flag is cleared only when the app did not open. After a success it stays set, so the
    // login form does not come back while the app takes the page's place.
    if (!continued)
        setAutoLoginChecking(false);
    co_return continued;
}

void SolidLoginModel::toggleStaySignedIn()
{
    _staySignedIn = !_staySignedIn;
    // Stored at once, so the choice also holds for the next start if no login follows.
    platform::preferences()->setBool(staySignedInKey, _staySignedIn);
    Q_EMIT staySignedInChanged();
}

QVariantMap SolidLoginModel::serverEdited(const QString& text)
{
    // The length kept is that of the typed text, not of the completion. After "alp" becomes
    // "alpha" it is 3; deleting the selected "ha" gives 3 again, which is no growth, while typing
    // "alph" gives 4 and completes anew.
    const bool grew = text.size() > _typedLength;
    _typedLength = int(text.size());
    setServerText(text);
    if (!text.trimmed().isEmpty())
        platform::preferences()->setString(lastServerKey, text.trimmed());
    QVariantMap completion;
    if (!grew)
        return completion; // deleting the offered tail must not bring it back
    if (const auto full = completeServer(text, knownServers())) {
        setServerText(*full);
        completion.insert(QStringLiteral("text"), *full);
        // The completed tail starts where the typed text ends, so selecting from here lets the
        // next key replace it.
        completion.insert(QStringLiteral("selectFrom"), int(text.size()));
    }
    return completion;
}

void SolidLoginModel::chooseServer(const QString& server)
{
    setServerText(server);
    // The whole chosen name counts as typed, so shortening it afterwards offers no completion.
    _typedLength = int(server.size());
    if (!server.trimmed().isEmpty())
        platform::preferences()->setString(lastServerKey, server.trimmed());
}

bool SolidLoginModel::continueShown() const
{
    return _skipLoginEnabled && _continueButtonStyle && _continueButtonStyle->visible();
}

void SolidLoginModel::setContinueButtonStyle(SolidLoginButtonStyle* style)
{
    if (style == _continueButtonStyle)
        return;
    // The old style is disconnected, so that later changes to it no longer refresh this page.
    if (_continueButtonStyle)
        disconnect(_continueButtonStyle, nullptr, this, nullptr);
    _continueButtonStyle = style;
    if (style)
        connect(style, &SolidLoginButtonStyle::changed, this, &SolidLoginModel::settingsChanged);
    Q_EMIT settingsChanged();
}

void SolidLoginModel::continueToApp()
{
    // Tested again here, so a call made while the button is hidden does nothing.
    if (continueShown())
        guarded(continueFlow(), "performContinue");
}

QCoro::Task<void> SolidLoginModel::continueFlow()
{
    co_await performContinue();
}

void SolidLoginModel::openInfo() const
{
    const QUrl url(_homeLink);
    if (_homeLink.isEmpty() || !url.isValid() || !platform::PlatformServices::has<platform::UrlLauncher>())
        return;
    if (!platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url))
        qWarning().noquote() << "Cannot launch URL: " + url.toString();
}

void SolidLoginModel::registerAccount()
{
    hooks().openRegister(_page, serverOrDefault());
}

void SolidLoginModel::cancelLogin()
{
    // Set before the pending login is ended, because handleLogin is waiting on that attempt. When
    // it resumes it finds the flag and stops without a failure message.
    _dialogCanceled = true;
    closeBusyDialog();
    _browserHint.stop();
    _linkOffer.stop();
    messages().hideCurrent();
    // The browser wait ends now and the redirect port is free for the next try.
    auth::OidcClient::cancelPendingLogin();
    setBusy(false);
}

QCoro::Task<void> SolidLoginModel::performLogin()
{
    QPointer<SolidLoginModel> self(this);
    if (_busy)
        co_return;
    // Clears a cancellation left from an earlier try, which would otherwise end this one as soon
    // as its attempt returned.
    _dialogCanceled = false;
    // Without "Stay signed in" a session still held is dropped first, so that it is not reused by
    // this login.
    if (!_staySignedIn) {
        co_await pod::deleteLogIn();
        if (!self)
            co_return;
        SolidLoginStatusNotifier::instance().markLoggedOut();
    }
    const QString server = serverOrDefault();
    if (server.isEmpty()) {
        messages().show(QStringLiteral("Type the address of your Solid server, or your WebID, to log in."), 6000);
        co_return;
    }
    // The error is kept as text because C++ does not allow co_await inside a catch block, and the
    // dialog has to be awaited.
    QString storageError;
    try {
        const bool loggedIn = co_await auth::isUserLoggedIn();
        if (loggedIn) {
            const std::optional<QString> webId = co_await auth::getWebId();
            const auto held = webId ? originOf(*webId) : std::nullopt;
            const auto wanted = originOf(server);
            // A session is dropped only when both origins are known and differ. If the typed
            // server has no scheme there is nothing to compare and the session is kept. Paths do
            // not matter: a WebID and a server address on the same host and port match.
            if (held && wanted && *held != *wanted) {
                co_await pod::deleteLogIn();
                SolidLoginStatusNotifier::instance().markLoggedOut();
            }
        }
    } catch (const std::exception& e) {
        storageError = messageOf(e);
    }
    if (!self)
        co_return;
    if (!storageError.isEmpty()) {
        co_await hooks().showSecureStorageError(_page, storageError);
        co_return;
    }
    co_await handleLogin(server);
}

QCoro::Task<QString> SolidLoginModel::failureMessage(QString prefix, QString address)
{
    const NetworkStatus status = co_await hooks().diagnose(address);
    co_return connectionFailureMessage(prefix, address, status);
}

QCoro::Task<void> SolidLoginModel::handleLogin(QString server)
{
    QPointer<SolidLoginModel> self(this);
    // Asked before the attempt, since afterwards a new session and a reused one look alike. It
    // decides both whether the dialog appears and whether the saved session is mentioned at the
    // end.
    bool held = false;
    try {
        held = co_await auth::isUserLoggedIn();
    } catch (const std::exception& e) {
        qWarning().noquote() << "handleLogin: isUserLoggedIn() failed: " + messageOf(e);
        messages().show(
            QStringLiteral("Cannot access secure storage. If your system keyring is locked, please unlock it "
                           "and try again."),
            6000);
        co_return;
    }
    if (!self)
        co_return;
    setBusy(true);
    // A held session may need no browser, so the dialog, the hint and the link offer are left out.
    if (!held) {
        _busyDialog = SolidBusyDialog::show(_page, QStringLiteral("Logging in..."), [self] {
            if (self)
                self->cancelLogin();
        });
        SolidLoginBrowserFocus::start(_page);
        _browserHint.start();
        _linkOffer.start();
    }
    const pod::LoginAttempt attempt = co_await pod::solidAuthenticateAttempt(server, _oidcClientId, _redirectUris);
    const std::optional<pod::LoginResult>& result = attempt.result;
    // Stopped before the test of self, because it is not part of the model and must end even when
    // the page has gone.
    SolidLoginBrowserFocus::stop();
    if (!self)
        co_return;
    _browserHint.stop();
    _linkOffer.stop();
    // Tested before the result, so a login that succeeded just as the user cancelled does not go
    // on to the pod setup.
    if (_dialogCanceled) {
        setBusy(false);
        co_return;
    }
    if (!result) {
        // An attempt without a result may still leave a session behind. If one is found the login
        // goes on to the pod setup; an error while looking counts as no session.
        bool loggedIn = false;
        try {
            loggedIn = co_await auth::isUserLoggedIn();
        } catch (const std::exception&) {
        }
        if (!self)
            co_return;
        closeBusyDialog();
        messages().hideCurrent();
        if (loggedIn) {
            co_await proceedWithPodSetup(server);
            co_return;
        }
        const QString prefix = QStringLiteral("Unable to authenticate with %1.").arg(server);
        QString message;
        // The causes are tried from the most certain to the slowest: a taken local port, then the
        // server's own refusal, and only then the network diagnosis, which can take many seconds.
        if (redirectPortTaken(_redirectUris)) {
            const QUrl redirect(pod::pickRedirectUri(_redirectUris));
            message = prefix
                + QStringLiteral(" Another program on this computer is using port %1, where the login receives the "
                                 "browser's answer. Close that program and try again.")
                      .arg(redirect.port(80));
        } else if (!attempt.refusal.isEmpty()) {
            message = prefix + QLatin1Char(' ') + attempt.refusal;
        } else {
            message = co_await failureMessage(prefix, server);
        }
        if (!self)
            co_return;
        setBusy(false);
        messages().show(message, 5000, SolidMessages::Tone::error);
        co_return;
    }
    std::optional<QString> webId;
    try {
        webId = co_await auth::getWebId();
    } catch (const std::exception& e) {
        qWarning().noquote() << "handleLogin: getWebId() failed: " + messageOf(e);
    }
    // Without a WebID the server address is stored instead, so the entry still says where the last
    // login went.
    const QString lastWebId = (webId && !webId->isEmpty() ? *webId : server).trimmed();
    if (!lastWebId.isEmpty())
        platform::preferences()->setString(lastWebIdKey, lastWebId);
    co_await SolidLoginStatusNotifier::instance().refreshStatus();
    if (!self)
        co_return;
    closeBusyDialog();
    messages().hideCurrent();
    if (held) {
        messages().show(QStringLiteral("Logged in with your previously saved session."), 5000,
            SolidMessages::Tone::plain, QString());
        co_await pause(std::chrono::milliseconds(300));
        if (!self)
            co_return;
    }
    co_await proceedWithPodSetup(server);
}

QCoro::Task<void> SolidLoginModel::proceedWithPodSetup(QString server)
{
    QPointer<SolidLoginModel> self(this);
    loadDefaultStructure();
    // Three ways out: no result reports an error and stays on the page, a complete pod opens the
    // app, and an incomplete one opens the setup.
    std::optional<pod::StructureTestResult> result;
    try {
        result = co_await pod::initialStructureTest(_defaultFolders, _defaultFiles);
    } catch (const std::exception& e) {
        qWarning().noquote() << "initialStructureTest() failed: " + messageOf(e);
    }
    if (!self)
        co_return;
    if (!result) {
        const QString message = co_await failureMessage(QStringLiteral("Unable to check your Pod."), server);
        if (!self)
            co_return;
        setBusy(false);
        messages().show(message, 5000, SolidMessages::Tone::error);
        co_return;
    }
    if (result->complete) {
        co_await pod::markPodStructureInitialised();
        if (!self)
            co_return;
        // Carried out by clearSessionIfRequired at the next start, since the session is still
        // needed for this run. The setup branch below sets the same mark.
        if (!_staySignedIn)
            platform::preferences()->setBool(clearOnStartupKey, true);
        // The page stays busy while the key is asked for, which keeps a second login from starting
        // behind the prompt.
        const bool keyHeld = co_await hooks().askForKey();
        // Declined here means the app's start-up does not ask again.
        SolidLoginStatusNotifier::instance().setKeyPromptDeclined(!keyHeld);
        if (!self)
            co_return;
        setBusy(false);
        SolidAppFlow::instance().showApp();
        co_return;
    }
    const bool update = isPodUpdateMode(*result);
    const QString appName = appNameForMessages(pod::getAppNameVersion().name);
    messages().show(update
            ? QStringLiteral("The Pod needs updating for the %1 app.").arg(appName)
            : QStringLiteral("The Pod is not initialised for the %1 app. Setting up your Pod...").arg(appName),
        5000);
    // Forgotten before the setup begins, so that a restart halfway through checks the pod instead
    // of trusting an earlier mark.
    co_await pod::clearPodStructureInitialised();
    if (!self)
        co_return;
    if (!_staySignedIn)
        platform::preferences()->setBool(clearOnStartupKey, true);
    QVariantMap info;
    info.insert(QStringLiteral("result"), structureResultMap(*result));
    info.insert(QStringLiteral("updateMode"), update);
    setBusy(false);
    SolidAppFlow::instance().showSetup(info);
}

QCoro::Task<bool> SolidLoginModel::performContinue()
{
    QPointer<SolidLoginModel> self(this);
    // Returns true exactly when it opened the app; checkAutoLogin depends on this to decide
    // whether the login form comes back.
    _dialogCanceled = false;
    if (!_staySignedIn) {
        co_await pod::deleteLogIn();
        SolidLoginStatusNotifier::instance().markLoggedOut();
    }
    bool loggedIn = false;
    try {
        loggedIn = co_await auth::isUserLoggedIn();
    } catch (const std::exception& e) {
        // An unreadable login counts as none. What happens next then depends on whether the page
        // may be skipped.
        qWarning().noquote() << "performContinue: isUserLoggedIn failed, continuing logged out: " + messageOf(e);
    }
    if (!self)
        co_return false;
    // Without a login only a page that may be left so opens the app.
    if (!loggedIn) {
        if (!_skipLoginEnabled)
            co_return false;
        SolidAppFlow::instance().showApp();
        co_return true;
    }
    co_await SolidLoginStatusNotifier::instance().refreshStatus();
    if (!self)
        co_return false;
    loadDefaultStructure();
    // A pod found complete before is checked again once the app shows, unless the start's own reads
    // find a key file missing.
    bool checkNow = true;
    // Without default folders there is nothing to compare, so no check is made or deferred and the
    // app opens directly.
    if (!_defaultFolders.isEmpty()) {
        bool known = false;
        try {
            known = co_await pod::isPodStructureInitialised();
        } catch (const std::exception& e) {
            qWarning().noquote() << "Continue: reading whether the Pod was set up failed: " + messageOf(e);
        }
        if (!self)
            co_return false;
        if (known) {
            const std::optional<bool> keys = co_await beginRestoredStart(_firstReads);
            if (!self)
                co_return false;
            // Only a definite true defers the check. False (a key file is missing) and an empty
            // answer (the pod did not reply) both mean checking now.
            checkNow = keys != true;
        }
    }
    if (!checkNow) {
        // finishRestoredStart picks this up once the app shows.
        pod::PodHttpClient::instance().startReads().deferStructureCheck();
    } else if (!_defaultFolders.isEmpty()) {
        std::optional<pod::StructureTestResult> result;
        QString failure;
        try {
            result = co_await pod::initialStructureTest(_defaultFolders, _defaultFiles);
        } catch (const std::exception& e) {
            failure = messageOf(e);
        }
        if (!self)
            co_return false;
        if (!result) {
            qWarning().noquote() << "Continue: Pod structure check failed: " + failure;
            // No server was typed on this path, so the WebID supplies the host to diagnose. The
            // login itself is kept, as the failed check says nothing about the pod.
            const QString webId = SolidLoginStatusNotifier::instance().webId();
            const QString message = co_await failureMessage(QStringLiteral("Unable to check your Pod."), webId);
            if (self)
                messages().show(message, 5000, SolidMessages::Tone::error);
            co_return false;
        }
        if (!result->complete) {
            // Unlike a check that failed, a pod known to be incomplete ends the login. The mark is
            // cleared too, so the next start does not defer its check.
            co_await pod::clearPodStructureInitialised();
            co_await pod::silentLogout();
            SolidLoginStatusNotifier::instance().markLoggedOut();
            messages().show(
                QStringLiteral("Your Pod directory structure is not initialised or is incomplete. Please log "
                               "in to initialise your Pod."),
                5000);
            co_return false;
        }
    }
    SolidAppFlow::instance().showApp();
    co_return true;
}

QCoro::Task<void> SolidLoginModel::performTryAnotherAccount()
{
    // Static, so it covers all models: a second request is ignored even if it comes from a newly
    // made page while the first still runs.
    static bool running = false;
    if (running)
        co_return;
    running = true;
    QPointer<SolidLoginModel> self(this);
    std::exception_ptr failure;
    try {
        co_await pod::clearPodStructureInitialised();
        co_await pod::silentLogout();
        SolidLoginStatusNotifier::instance().markLoggedOut();
        // The logout above finishes even when the page has gone, but a new login needs the page.
        if (self)
            co_await performLogin();
    } catch (...) {
        // Caught so that running is reset on every way out; otherwise one failure would block this
        // action until the program restarts. The exception then goes on to guarded(), which logs
        // it.
        failure = std::current_exception();
    }
    running = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SolidLoginModel::guarded(QCoro::Task<void> flow, const char* name)
{
    // The flow is already running when it arrives here, as QCoro tasks start at once. Awaiting it
    // brings its exception to this handler, where the name tells in the log which flow failed.
    try {
        co_await std::move(flow);
    } catch (const std::exception& e) {
        qWarning().noquote() << QString::fromLatin1(name) + " failed: " + messageOf(e);
    }
}

} // namespace tessary::ui
