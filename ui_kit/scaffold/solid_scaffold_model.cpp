#include "ui_kit/scaffold/solid_scaffold_model.h"

#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "pod/session/login_session.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/security_key/security_key_notifier.h"
#include "ui_kit/security_key/security_key_prompt.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <exception>

namespace tessary::ui {

namespace {

const QString menuTipLoggedIn = QStringLiteral(
    "**Menu**\n\nOpen the menu of pages. The wavy lines show you are logged in to your Pod.");
const QString menuTipLoggedOut = QStringLiteral(
    "**Menu**\n\nOpen the menu of pages. The lines turn wavy once you log in to your Pod.");

const QString keyStatusTip = QStringLiteral(
    "\n**Security Key Manager**\n\nYour security key is essential for encrypting and protecting any data stored on\n"
    "your Pod.  Tap here to manage your security key settings, view your current\nsecurity key status, save a new "
    "security key, or remove an existing security\nkey.\n\n");
const QString keyTileSavedTip = QStringLiteral(
    "**Security Key Cached**\n\nYour encryption key is saved locally. Tap to view, change, or forget the key.");
const QString keyTileMissingTip = QStringLiteral(
    "**No Security Key**\n\nNo encryption key is cached. Tap to set up a key for encrypting data on your Solid Pod.");

const QString loginTileInTip = QStringLiteral(
    "**Logged In**\n\nYou are authenticated with your Solid Pod. Tap to manage your session.");
const QString loginTileOutTip = QStringLiteral(
    "**Not Logged In**\n\nYou are not connected to a Solid Pod. Tap to log in and access your data.");

const QString loginOutTip = QStringLiteral(
    "\n    **Login Status**\n\n    You are currently **not** logged in to your Pod.  Logging in is generally\n"
    "    optional for an app which may be storing data locally on your device when\n    not logged in. To read and "
    "write private data from a Pod on your Solid\n    Server you need to be logged in. This will also support "
    "sharing your data\n    across devices and, if you so choose, sharing data with other\n    users/Pods. Tap here "
    "to log in.\n\n    ");

const QString themeDarkTip = QStringLiteral(
    "\n  **Theme**\n\n  Currently **Dark Mode** is active. Dark Mode is best for viewing in\n  low light conditions. "
    "Tap to switch back to System Mode.\n\n  ");
const QString themeLightTip = QStringLiteral(
    "\n  **Theme**\n\n  Currently **Light Mode** is active. Light Mode is best for\n  viewing in light conditions. "
    "Tap to switch back to System Mode.\n\n  ");
const QString themeSystemTip = QStringLiteral(
    "\n  **Theme**\n\n  Currently **System Mode** is active. System Mode follows your\n  device settings. Tap to "
    "switch to the opposite theme.\n\n  ");

} // namespace

SolidScaffoldModel::SolidScaffoldModel(QObject* parent) : SolidScaffoldModel(nullptr, parent) {}

SolidScaffoldModel::SolidScaffoldModel(std::shared_ptr<platform::PreferencesStore> store, QObject* parent)
    : QObject(parent), _store(std::move(store))
{
}

platform::PreferencesStore& SolidScaffoldModel::store() const
{
    return _store ? *_store : *platform::preferences();
}

void SolidScaffoldModel::setWidth(qreal width)
{
    if (qFuzzyCompare(width, _width))
        return;
    _width = width;
    Q_EMIT layoutChanged();
}

void SolidScaffoldModel::setPageCount(int count)
{
    if (count == _pageCount)
        return;
    _pageCount = count;
    Q_EMIT layoutChanged();
    restoreIndex();
}

void SolidScaffoldModel::restoreIndex()
{
    if (_indexRestored || _pageCount <= 0)
        return;
    _indexRestored = true;
    try {
        const auto stored = store().getInt(QString::fromLatin1(lastIndexKey));
        if (stored && *stored >= 0 && *stored < _pageCount && *stored != _selected) {
            _selected = int(*stored);
            Q_EMIT selectedIndexChanged();
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "[SolidScaffoldLastIndex] load failed:" << e.what();
    }
}

bool SolidScaffoldModel::menuInBottomBar() const
{
    return store().getBool(QString::fromLatin1(bottomBarKey)).value_or(true);
}

void SolidScaffoldModel::selectPage(int index)
{
    if (index < 0 || index >= _pageCount)
        return;
    if (index != _selected) {
        _selected = index;
        Q_EMIT selectedIndexChanged();
    }
    try {
        if (!store().setInt(QString::fromLatin1(lastIndexKey), index))
            qWarning().noquote() << "[SolidScaffoldLastIndex] save failed: the preferences store refused the value";
    } catch (const std::exception& e) {
        qWarning().noquote() << "[SolidScaffoldLastIndex] save failed:" << e.what();
    }
}

void SolidScaffoldModel::setWebId(const QString& webId)
{
    if (_loginKnown && webId == _webId)
        return;
    _loginKnown = true;
    _webId = webId;
    Q_EMIT statusChanged();
}

void SolidScaffoldModel::setDefaultServer(const QString& server)
{
    if (server == _defaultServer)
        return;
    _defaultServer = server;
    Q_EMIT statusChanged();
}

QString SolidScaffoldModel::serverUrl() const
{
    return loggedIn() ? serverOf(_webId) : _defaultServer;
}

QString SolidScaffoldModel::serverText() const
{
    return formatForDisplay(loggedIn() ? _webId : _defaultServer);
}

QString SolidScaffoldModel::serverTooltip() const
{
    return tipForDisplay(QStringLiteral("\n      **Pod**\n\n      ") + serverUrl()
                         + QStringLiteral(" - this is your selected Solid Server. You can tap here to open\n      the "
                                          "server in your browser.  The Solid Server hosts your Data Vault and\n      "
                                          "manages your personal online datastore (Pod) where your app data is "
                                          "stored\n      securely and often encrypted (depending on your app).\n\n      "));
}

QString SolidScaffoldModel::loginText() const
{
    return loggedIn() ? QStringLiteral("Logged In") : QStringLiteral("Not Logged In");
}

QString SolidScaffoldModel::loginTooltip() const
{
    if (!loggedIn())
        return tipForDisplay(loginOutTip);
    return tipForDisplay(QStringLiteral("\n    **Login Status**\n\n    You are currently logged in to your Pod on your "
                                        "Solid Server and so your\n    data is privately accessible from your Pod.  Tap "
                                        "here to log out from the\n    Solid Server ")
                         + _webId + QStringLiteral(".\n\n    "));
}

QString SolidScaffoldModel::loginTileTooltip() const
{
    return loggedIn() ? loginTileInTip : loginTileOutTip;
}

QString SolidScaffoldModel::menuIcon() const
{
    return loggedIn() ? QStringLiteral("waves") : QStringLiteral("menu");
}

QString SolidScaffoldModel::menuTooltip() const
{
    return loggedIn() ? menuTipLoggedIn : menuTipLoggedOut;
}

QString SolidScaffoldModel::displayName() const
{
    const QString user = loggedIn() ? userNameOf(_webId) : QString();
    return user.isEmpty() ? QStringLiteral("Not logged in") : user;
}

QString SolidScaffoldModel::webIdDisplay() const
{
    return loggedIn() ? formatForDisplay(_webId) : QString();
}

void SolidScaffoldModel::setKeyKnown(bool known)
{
    if (known == _keyKnown)
        return;
    _keyKnown = known;
    Q_EMIT statusChanged();
}

void SolidScaffoldModel::setKeySaved(bool saved)
{
    if (saved == _keySaved)
        return;
    _keySaved = saved;
    Q_EMIT statusChanged();
}

QString SolidScaffoldModel::keyText() const
{
    return _keySaved ? QStringLiteral("Security Key Cached Locally") : QStringLiteral("Security Key Not Cached");
}

QString SolidScaffoldModel::keyIcon() const
{
    return _keySaved ? QStringLiteral("key") : QStringLiteral("key_off");
}

QString SolidScaffoldModel::keyTooltip() const
{
    return tipForDisplay(keyStatusTip);
}

QString SolidScaffoldModel::keyTileTooltip() const
{
    return _keySaved ? keyTileSavedTip : keyTileMissingTip;
}

void SolidScaffoldModel::setThemeMode(const QString& mode)
{
    if (mode == _themeMode)
        return;
    _themeMode = mode;
    Q_EMIT themeChanged();
}

void SolidScaffoldModel::setPlatformDark(bool dark)
{
    if (dark == _platformDark)
        return;
    _platformDark = dark;
    Q_EMIT themeChanged();
}

QString SolidScaffoldModel::themeIcon() const
{
    // The icon shows what a tap selects: system from light or dark, else the platform's opposite.
    bool targetDark = false;
    if (_themeMode == QLatin1String("light") || _themeMode == QLatin1String("dark"))
        targetDark = _platformDark;
    else
        targetDark = !_platformDark;
    return targetDark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode");
}

QString SolidScaffoldModel::themeTooltip() const
{
    if (_themeMode == QLatin1String("dark"))
        return tipForDisplay(themeDarkTip);
    if (_themeMode == QLatin1String("light"))
        return tipForDisplay(themeLightTip);
    return tipForDisplay(themeSystemTip);
}

void SolidScaffoldModel::openServer() const
{
    const QUrl url(serverUrl());
    if (!url.isValid() || url.isEmpty() || !platform::PlatformServices::has<platform::UrlLauncher>())
        return;
    if (!platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url))
        qWarning().noquote() << "Cannot launch URL:" << url.toString();
}

void SolidScaffoldModel::openKeyManager(QQuickItem* context, const QString& title)
{
    runKeyManager(QPointer<QQuickItem>(context), title);
}

QCoro::Task<void> SolidScaffoldModel::runKeyManager(QPointer<QQuickItem> context, QString title)
{
    Q_UNUSED(title)
    QPointer<SolidScaffoldModel> self(this);
    if (!loggedIn() || !context)
        co_return;
    const bool before = _keySaved;
    const bool held = co_await getKeyFromUserIfRequired();
    if (!self)
        co_return;
    if (held != before) {
        qDebug().noquote() << "Security key status changed:" << held;
        SecurityKeyNotifier::instance().updateStatus(held);
        Q_EMIT self->keyStatusReported(held);
    }
}

void SolidScaffoldModel::loginAction(QQuickItem* context)
{
    runLoginAction(QPointer<QQuickItem>(context));
}

QCoro::Task<void> SolidScaffoldModel::runLoginAction(QPointer<QQuickItem> context)
{
    Q_UNUSED(context)
    if (loggedIn()) {
        const bool forgotten = co_await pod::logoutPod();
        if (!forgotten)
            qWarning().noquote() << "Logging out failed: the local login data could not be removed";
        SecurityKeyNotifier::instance().reset();
    }
    SolidAppFlow::instance().showLogin();
}

QString SolidScaffoldModel::tipForDisplay(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        line.remove(0, start);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString SolidScaffoldModel::userNameOf(const QString& webId)
{
    const QUrl url(webId, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.size() >= 2 ? segments.first() : QString();
}

QString SolidScaffoldModel::formatForDisplay(const QString& webIdOrUrl)
{
    const QUrl url(webIdOrUrl, QUrl::StrictMode);
    if (!webIdOrUrl.isEmpty() && url.isValid() && !url.host().isEmpty()) {
        const QString user = userNameOf(webIdOrUrl);
        return user.isEmpty() ? url.host() : url.host() + QLatin1Char('/') + user;
    }
    QString text = webIdOrUrl;
    text.remove(QRegularExpression(QStringLiteral("^https?://")));
    text.remove(QRegularExpression(QStringLiteral("/profile/card#me$")));
    return text;
}

QString SolidScaffoldModel::serverOf(const QString& webId)
{
    const QUrl url(webId, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return webId;
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("https") : url.scheme();
    const int port = url.port(0);
    QString server = scheme + QStringLiteral("://") + url.host();
    if (port != 0 && port != 80 && port != 443)
        server += QLatin1Char(':') + QString::number(port);
    return server;
}

} // namespace tessary::ui
