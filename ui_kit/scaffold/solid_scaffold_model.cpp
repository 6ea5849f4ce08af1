/*
 * Holds the state behind the application frame and turns it into what QML draws: the navigation
 * that fits the width, the title bar's buttons, and the texts, icons and tips for login, key and
 * theme. Setters store a value and emit a grouped signal only on a real change, while getters
 * compute from the stored fields on each read. The button layout joins the frame's own actions
 * with the stored preferences, and is written back only when QML is not still setting the initial
 * bindings. Login checks, the key manager and the password change are coroutines that watch the
 * model through a QPointer, as it may be destroyed while they wait.
 */
#include "ui_kit/scaffold/solid_scaffold_model.h"

#include "auth/session/auth_session.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "pod/core/pod_exceptions.h"
#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/login_services/theme_notifier.h"
#include "ui_kit/login_services/web_id_parts.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/preferences/solid_preferences_notifier.h"
#include "ui_kit/scaffold/change_password_popup.h"
#include "ui_kit/scaffold/scaffold_config.h"
#include "ui_kit/scaffold/solid_about.h"
#include "ui_kit/security_key/security_key_manager.h"
#include "ui_kit/security_key/security_key_notifier.h"

#include <QDebug>
#include <QQmlListReference>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>

namespace tessary::ui {

namespace {

const QString menuTipLoggedIn
    = QStringLiteral("**Menu**\n\nOpen the menu of pages. The wavy lines show you are logged in to your Pod.");
const QString menuTipLoggedOut
    = QStringLiteral("**Menu**\n\nOpen the menu of pages. The lines turn wavy once you log in to your Pod.");

// This tip, loginOutTip and the theme tips carry outer line breaks or indents and so go through
// tipForDisplay() before they are shown. The menu and tile tips have neither and are returned as
// written.
const QString keyStatusTip = QStringLiteral(
    "\n**Security Key Manager**\n\nYour security key is essential for encrypting and protecting any data stored on\n"
    "your Pod.  Click here to manage your security key settings, view your current\nsecurity key status, save a new "
    "security key, or remove an existing security\nkey.\n\n");
const QString keyTileSavedTip = QStringLiteral(
    "**Security Key Cached**\n\nYour encryption key is saved locally. Click to view, change, or forget the key.");
const QString keyTileMissingTip = QStringLiteral(
    "**No Security Key**\n\nNo encryption key is cached. Click to set up a key for encrypting data on your Solid Pod.");

const QString loginTileInTip
    = QStringLiteral("**Logged In**\n\nYou are authenticated with your Solid Pod. Click to manage your session.");
const QString loginTileOutTip = QStringLiteral(
    "**Not Logged In**\n\nYou are not connected to a Solid Pod. Click to log in and access your data.");

const QString loginOutTip = QStringLiteral(
    "\n    **Login Status**\n\n    You are currently **not** logged in to your Pod.  Logging in is generally\n"
    "    optional for an app which may be storing data locally on your device when\n    not logged in. To read and "
    "write private data from a Pod on your Solid\n    Server you need to be logged in. This will also support "
    "sharing your data\n    across devices and, if you so choose, sharing data with other\n    users/Pods. Click here "
    "to log in.\n\n    ");

const QString themeDarkTip = QStringLiteral(
    "\n  **Theme**\n\n  Currently **Dark Mode** is active. Dark Mode is best for viewing in\n  low light conditions. "
    "Click to switch back to System Mode.\n\n  ");
const QString themeLightTip = QStringLiteral(
    "\n  **Theme**\n\n  Currently **Light Mode** is active. Light Mode is best for\n  viewing in light conditions. "
    "Click to switch back to System Mode.\n\n  ");
const QString themeSystemTip = QStringLiteral(
    "\n  **Theme**\n\n  Currently **System Mode** is active. System Mode follows your\n  device settings. Click to "
    "switch to the opposite theme.\n\n  ");

} // namespace

// The shorter constructors hand on to the three-argument one, so the connections and the first
// layout are made in one place.
SolidScaffoldModel::SolidScaffoldModel(QObject* parent) : SolidScaffoldModel(nullptr, parent) { }

SolidScaffoldModel::SolidScaffoldModel(std::shared_ptr<platform::PreferencesStore> store, QObject* parent)
        : SolidScaffoldModel(std::move(store), nullptr, parent)
{
}

SolidScaffoldModel::SolidScaffoldModel(
    std::shared_ptr<platform::PreferencesStore> store, SolidPreferencesNotifier* preferences, QObject* parent)
        : QObject(parent), _store(std::move(store)), _preferences(preferences)
{
    // A frame given its own store keeps its preferences there too.
    if (!_preferences && _store)
        _preferences = new SolidPreferencesNotifier(_store, this);
    SolidThemeNotifier& theme = SolidThemeNotifier::instance();
    connect(&theme, &SolidThemeNotifier::modeChanged, this, &SolidScaffoldModel::themeChanged);
    connect(&theme, &SolidThemeNotifier::darkChanged, this, &SolidScaffoldModel::themeChanged);
    // The same two signals also refresh the buttons, because overflowItems() puts the theme's icon
    // and menu text into its list. Without this an open overflow menu would keep the words of the
    // previous mode.
    connect(&theme, &SolidThemeNotifier::modeChanged, this, &SolidScaffoldModel::actionsChanged);
    connect(&theme, &SolidThemeNotifier::darkChanged, this, &SolidScaffoldModel::actionsChanged);
    SolidPreferencesNotifier& prefs = this->preferences();
    // Initialised before the connection below is made, so a change told during this call queues no
    // extra rebuild. The rebuildLayout() at the end of the constructor reads the result anyway.
    prefs.initialize();
    // Redrawn after the current frame, as the notifier may be told from inside a binding.
    connect(&prefs, &SolidPreferencesNotifier::changed, this, [this] {
        // The timer has this model as its context, so a rebuild still waiting when the frame is
        // destroyed is dropped with it.
        QTimer::singleShot(0, this, [this] {
            rebuildLayout();
            Q_EMIT layoutChanged();
        });
    });
    const QString version = SolidAboutModel::programVersion();
    if (version.isEmpty())
        qWarning().noquote() << "Error loading app version: no version known";
    // An empty version stays empty instead of becoming a bare "+" and build number, and
    // showVersion() then answers false whatever QML asked for. Version "2.3.0" with build "14"
    // reads "2.3.0+14".
    _version = version.isEmpty() ? version : SolidAboutModel::fullVersion(version, SolidAboutModel::programBuild());
    // The first layout has no app actions yet, as their setters run later. For a model made by
    // QML, classBegin() follows this constructor and clears _complete, which stops the hand-over
    // queued here.
    rebuildLayout();
}

SolidPreferencesNotifier& SolidScaffoldModel::preferences() const
{
    return _preferences ? *_preferences : SolidPreferencesNotifier::instance();
}

platform::PreferencesStore& SolidScaffoldModel::store() const
{
    // A frame without a store of its own needs platform::preferences() to yield one by the time
    // the page index is read or saved.
    return _store ? *_store : *platform::preferences();
}

void SolidScaffoldModel::setWidth(qreal width)
{
    // The comparison is relative, so from the initial width of 0 every other value counts as a
    // change.
    if (qFuzzyCompare(width, _width))
        return;
    // Taken before _width changes, since wide() is computed from it. Only crossing wideWidth moves
    // buttons between the bar and the overflow menu: 590 to 610 emits both signals, 610 to 700
    // only layoutChanged.
    const bool wasWide = wide();
    _width = width;
    Q_EMIT layoutChanged();
    if (wasWide != wide())
        Q_EMIT actionsChanged();
}

void SolidScaffoldModel::setPageCount(int count)
{
    if (count == _pageCount)
        return;
    _pageCount = count;
    Q_EMIT layoutChanged();
    // The remembered page can be checked only against a known page count, so it is restored from
    // here and not in the constructor.
    restoreIndex();
}

void SolidScaffoldModel::restoreIndex()
{
    if (_indexRestored || _pageCount <= 0)
        return;
    // Set before the read, so the restore is tried once, at the first positive page count, and
    // neither a failure nor a later count repeats it. A later restore could pull the user away
    // from a page chosen meanwhile.
    _indexRestored = true;
    try {
        const auto stored = store().getInt(QString::fromLatin1(lastIndexKey));
        // A stored index outside the present pages is ignored and the current selection stays.
        // With 5 pages a stored 3 is selected; with 3 pages it is not, as the last valid index is
        // 2.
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
    return preferences().menuInBottomBarForScaffold();
}

void SolidScaffoldModel::selectPage(int index)
{
    if (index < 0 || index >= _pageCount)
        return;
    if (index != _selected) {
        _selected = index;
        Q_EMIT selectedIndexChanged();
    }
    // Saved even when the page was already selected. If the store holds 7, which restoreIndex()
    // refused for 5 pages, choosing page 0 replaces it although nothing changes on screen. A
    // failed save is only logged and the selection stands.
    try {
        if (!store().setInt(QString::fromLatin1(lastIndexKey), index))
            qWarning().noquote() << "[SolidScaffoldLastIndex] save failed: the preferences store refused the value";
    } catch (const std::exception& e) {
        qWarning().noquote() << "[SolidScaffoldLastIndex] save failed:" << e.what();
    }
}

void SolidScaffoldModel::setWebId(const QString& webId)
{
    // The first call goes through even with an empty WebID equal to the initial one, because it
    // turns "not known yet" into "logged out". That alone changes answers: accountEntriesShown()
    // goes from true to false.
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

void SolidScaffoldModel::setServerDisplay(const QString& text)
{
    if (text == _serverDisplay)
        return;
    _serverDisplay = text;
    Q_EMIT statusChanged();
}

QString SolidScaffoldModel::serverUrl() const
{
    return loggedIn() ? SolidServerInfo::fromWebId(_webId)->serverUrl() : _defaultServer;
}

QString SolidScaffoldModel::serverText() const
{
    if (loggedIn())
        return SolidServerInfo::fromWebId(_webId)->shownText();
    return SolidServerInfo::textFor(_defaultServer, _serverDisplay);
}

QVariantList SolidScaffoldModel::navTabs(const QVariant& menu)
{
    // A QML list arrives as a reference to the list property.
    QList<QObject*> items;
    if (menu.canConvert<QQmlListReference>()) {
        const QQmlListReference list = menu.value<QQmlListReference>();
        for (qsizetype i = 0; i < list.count(); ++i)
            items.append(list.at(i));
    } else {
        // A value that is neither a list reference nor convertible to a list of objects gives an
        // empty list here.
        items = menu.value<QList<QObject*>>();
    }
    return SolidNavTab::fromMenu(items);
}

QString SolidScaffoldModel::serverTooltip() const
{
    return tipForDisplay(QStringLiteral("\n      **Pod**\n\n      ") + serverUrl()
        + QStringLiteral(" - this is your selected Solid Server. You can tap here to open\n      the "
                         "server in your browser.  The Solid Server hosts your Data Vault and\n      "
                         "manages your personal online datastore (Pod) where your app data is "
                         "stored\n      securely and often encrypted (depending on your app).\n\n      "));
}

void SolidScaffoldModel::setPodProblem(const QString& problem)
{
    if (problem == _podProblem)
        return;
    // Kept whatever the login state is; loginText() and loginHealthy() look at it only while
    // logged in. A problem set before login therefore shows as soon as a WebID arrives.
    _podProblem = problem;
    Q_EMIT statusChanged();
}

QString SolidScaffoldModel::loginText() const
{
    if (!loggedIn())
        return QStringLiteral("Not Logged In");
    return _podProblem.isEmpty() ? QStringLiteral("Logged In") : _podProblem;
}

QString SolidScaffoldModel::loginTooltip() const
{
    if (!loggedIn())
        return tipForDisplay(loginOutTip);
    return tipForDisplay(
        QStringLiteral("\n    **Login Status**\n\n    You are currently logged in to your Pod on your "
                       "Solid Server and so your\n    data is privately accessible from your Pod.  Click "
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
    // The profile name wins, and one made only of spaces counts as none. Next comes the user name
    // parsed from the WebID, and the fixed text is used when that is empty too.
    if (loggedIn() && !_profileName.trimmed().isEmpty())
        return _profileName.trimmed();
    const auto parts = loggedIn() ? WebIdParts::tryParse(_webId) : std::nullopt;
    const QString user = parts ? parts->userName : QString();
    return user.isEmpty() ? QStringLiteral("Not logged in") : user;
}

QString SolidScaffoldModel::webIdDisplay() const
{
    return loggedIn() ? WebIdParts::formatForDisplay(_webId) : QString();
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

QString SolidScaffoldModel::themeMode() const
{
    return SolidThemeNotifier::instance().mode();
}

bool SolidScaffoldModel::platformDark() const
{
    return SolidThemeNotifier::instance().platformDark();
}

QString SolidScaffoldModel::themeIcon() const
{
    // The icon shows what a tap selects: system from light or dark, else the platform's opposite.
    const QString mode = themeMode();
    const bool dark = platformDark();
    // In light or dark mode a tap leads to system mode, so the icon is the platform's own look; in
    // system mode it is the opposite. On a dark platform, light mode gives "dark_mode" and system
    // mode gives "light_mode".
    bool targetDark = false;
    if (mode == QLatin1String("light") || mode == QLatin1String("dark"))
        targetDark = dark;
    else
        targetDark = !dark;
    return targetDark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode");
}

QString SolidScaffoldModel::themeTooltip() const
{
    const QString mode = themeMode();
    if (mode == QLatin1String("dark"))
        return tipForDisplay(themeDarkTip);
    if (mode == QLatin1String("light"))
        return tipForDisplay(themeLightTip);
    return tipForDisplay(themeSystemTip);
}

void SolidScaffoldModel::openServer() const
{
    const QUrl url(serverUrl());
    // Without a usable address or a registered launcher the tap does nothing and logs nothing.
    // Only a launch that was tried and refused leaves a warning.
    if (!url.isValid() || url.isEmpty() || !platform::PlatformServices::has<platform::UrlLauncher>())
        return;
    if (!platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url))
        qWarning().noquote() << "Cannot launch URL:" << url.toString();
}

void SolidScaffoldModel::openKeyManager(QQuickItem* context, const QString& title)
{
    // The returned task is dropped on purpose: QCoro starts a coroutine at once and lets it run on
    // without its Task object. The item travels as a QPointer because it may be gone when the
    // coroutine resumes.
    runKeyManager(QPointer<QQuickItem>(context), title);
}

QCoro::Task<void> SolidScaffoldModel::runKeyManager(QPointer<QQuickItem> context, QString title)
{
    // After each co_await the model may no longer exist, so self is tested before a member is
    // touched. The parameters are taken by value so that they live in the coroutine's frame;
    // references could dangle after the first suspension.
    QPointer<SolidScaffoldModel> self(this);
    if (!context)
        co_return;
    // A failed check leaves this false, so an error is logged and then handled like a missing
    // login, with the Login Required dialog.
    bool signedIn = false;
    try {
        signedIn = co_await auth::isUserLoggedIn();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error checking login status: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (!signedIn) {
        co_await showLoginRequiredAndHandle(context);
        co_return;
    }
    // The manager's work may outlast this call: what it tells is kept apart from this frame.
    const auto reported = std::make_shared<bool>(false);
    // May be called after the model or this coroutine has ended. It therefore holds its own
    // QPointer and shares the flag, and touches no local variable of the coroutine by reference.
    const auto told = [self, reported](bool saved) {
        *reported = true;
        qInfo().noquote() << "Security key status changed:" << saved;
        if (self) {
            self->setKeySaved(saved);
            Q_EMIT self->keyStatusReported(saved);
        }
    };
    const std::function<void(bool)> callback = told;
    QCoro::Task<void> managing = openSecurityKeyManager(context, title, callback);
    co_await managing;
    // When the manager told nothing before the await ended, the key state is unchanged as far as
    // this frame knows, and the reload below is skipped.
    if (!self || !*reported)
        co_return;
    // The notifier and the WebID as they are once the manager's work has settled.
    QTimer::singleShot(300, self.data(), [self] {
        // The process-wide notifier is refreshed first, then the login state is read again. The
        // timer's context is the model, so neither happens if the frame is destroyed within the
        // 300 ms.
        SecurityKeyNotifier::instance().refresh();
        if (self)
            self->loadWebId();
    });
}

void SolidScaffoldModel::loginAction(QQuickItem* context)
{
    runLoginAction(QPointer<QQuickItem>(context));
}

// Neither handler is awaited, so the refresh is due 500 ms after the action starts and not when
// the user is done. Its timer hangs on the process-wide notifier instead of this model, so it
// still fires if the frame is destroyed by the change of login.
QCoro::Task<void> SolidScaffoldModel::runLoginAction(QPointer<QQuickItem> context)
{
    if (loggedIn())
        SolidAuthHandler::instance().handleLogout(context);
    else
        SolidAuthHandler::instance().handleLogin();
    // The login state as it is once the dialog or the login page has had its say.
    QTimer::singleShot(
        500, &SolidLoginStatusNotifier::instance(), [] { SolidLoginStatusNotifier::instance().refresh(); });
    // With no co_await in the body, this statement is what makes the function a coroutine and
    // yields the Task it must return.
    co_return;
}

void SolidScaffoldModel::setActionLabels(const QStringList& labels)
{
    if (labels == _actionLabels)
        return;
    _actionLabels = labels;
    // Emits actionsChanged, the notifier of this property, so the setter emits nothing itself. The
    // same holds for the icons and the theme toggle.
    rebuildLayout();
}

void SolidScaffoldModel::setActionIcons(const QStringList& icons)
{
    if (icons == _actionIcons)
        return;
    _actionIcons = icons;
    rebuildLayout();
}

void SolidScaffoldModel::setThemeToggle(bool shown)
{
    if (shown == _themeToggle)
        return;
    _themeToggle = shown;
    rebuildLayout();
}

SolidAppBarActionItems SolidScaffoldModel::bootstrappedLayout() const
{
    // The frame's own buttons are the measure: a stored entry without a match here is left out of
    // the result. Nothing is written, so this can be called at will to compare with the stored
    // layout.
    const SolidAppBarActionItems known = AppBarActions::known(_themeToggle, _actionLabels, _actionIcons);
    SolidAppBarActionItems stored;
    // Only the buttons this frame has; labels and icons are always the frame's own.
    for (SolidAppBarActionItem item : preferences().appBarActions()) {
        const auto match
            = std::find_if(known.begin(), known.end(), [&](const SolidAppBarActionItem& k) { return k.id == item.id; });
        if (match == known.end())
            continue;
        // Only the label and icon are replaced. Order, visibility and the overflow choice stay as
        // the user stored them, and a renamed action shows its new text at once.
        item.label = match->label;
        item.icon = match->icon;
        stored.append(item);
    }
    return AppBarActions::bootstrap(stored, known);
}

void SolidScaffoldModel::componentComplete()
{
    // Must come before rebuildLayout(), which otherwise returns without queueing the hand-over of
    // the finished layout.
    _complete = true;
    rebuildLayout();
    loadWebId();
}

void SolidScaffoldModel::rebuildLayout()
{
    _layout = bootstrappedLayout();
    Q_EMIT actionsChanged();
    // Equality with the stored layout is what ends the round: if storing makes the notifier emit
    // changed, the constructor's connection rebuilds once more, finds both equal and stops. The
    // pending flag folds a run of setter calls into one write.
    if (!_complete || _layout == preferences().appBarActions() || _handOverPending)
        return;
    // Handed over after the current frame, from the state of that moment: the app's actions are
    // bound in one by one, and the user may change the layout meanwhile.
    _handOverPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before anything can return, or an early exit would block every later hand-over.
        // It also lets a rebuild caused by the write below queue a new one.
        _handOverPending = false;
        // Made from QML: the constructor's layout waits for componentComplete().
        if (!_complete)
            return;
        // Built anew instead of using _layout, which may be older than the latest bindings or
        // preferences.
        const SolidAppBarActionItems layout = bootstrappedLayout();
        if (layout != preferences().appBarActions())
            preferences().setAppBarActions(layout);
    });
}

QVariantList SolidScaffoldModel::barButtons() const
{
    SolidAppBarActionItems shown;
    // A wide frame shows every visible button here, even those marked for the overflow menu; a
    // narrow one leaves the marked ones to overflowItems(). A marked button is thus in the menu at
    // width 500 and in the bar at 700, and never in both.
    for (const SolidAppBarActionItem& item : _layout)
        if (item.isVisible && (wide() || !item.showInOverflow))
            shown.append(item);
    // Stable, so buttons with equal order values keep their sequence from the layout and do not
    // swap places between reads.
    std::stable_sort(shown.begin(), shown.end(),
        [](const SolidAppBarActionItem& a, const SolidAppBarActionItem& b) { return a.order < b.order; });
    QVariantList list;
    for (const SolidAppBarActionItem& item : shown) {
        QVariantMap map = item.toMap();
        if (item.id == QLatin1String(AppBarActions::themeToggleId)) {
            map.insert(QStringLiteral("kind"), QStringLiteral("theme"));
        } else if (item.id == QLatin1String(AppBarActions::aboutId)) {
            map.insert(QStringLiteral("kind"), QStringLiteral("about"));
        } else {
            map.insert(QStringLiteral("kind"), QStringLiteral("action"));
            // Skips the first seven characters of the id and reads the rest as the action's
            // position, so an id ending in 12 after those seven gives 12. The offset must change
            // together with the ids AppBarActions makes; a rest that is no number gives 0.
            map.insert(QStringLiteral("index"), item.id.mid(7).toInt());
        }
        list.append(map);
    }
    return list;
}

QString SolidScaffoldModel::themeMenuText() const
{
    const QString mode = themeMode();
    // Light mode, or system mode on a light platform, offers dark; everything else offers light.
    // System mode on a dark platform therefore reads "Switch to Light Mode".
    const bool darkNext = mode == QLatin1String("light") || (mode == QLatin1String("system") && !platformDark());
    return darkNext ? QStringLiteral("Switch to Dark Mode") : QStringLiteral("Switch to Light Mode");
}

QVariantList SolidScaffoldModel::overflowItems() const
{
    // In a wide frame the bar already holds all visible buttons, so the menu is empty and need not
    // be shown.
    if (wide())
        return {};
    SolidAppBarActionItems chosen;
    for (const SolidAppBarActionItem& item : _layout)
        if (item.isVisible && item.showInOverflow)
            chosen.append(item);
    std::stable_sort(chosen.begin(), chosen.end(),
        [](const SolidAppBarActionItem& a, const SolidAppBarActionItem& b) { return a.order < b.order; });
    QVariantList list;
    for (const SolidAppBarActionItem& item : chosen) {
        QVariantMap map;
        map.insert(QStringLiteral("id"), item.id);
        if (item.id == QLatin1String(AppBarActions::themeToggleId)) {
            map.insert(QStringLiteral("kind"), QStringLiteral("theme"));
            map.insert(QStringLiteral("text"), themeMenuText());
            map.insert(QStringLiteral("icon"), themeIcon());
        } else if (item.id == QLatin1String(AppBarActions::aboutId)) {
            map.insert(QStringLiteral("kind"), QStringLiteral("about"));
            map.insert(QStringLiteral("text"), QStringLiteral("About"));
            map.insert(QStringLiteral("icon"), QStringLiteral("info"));
        } else {
            map.insert(QStringLiteral("kind"), QStringLiteral("action"));
            // The same id offset as in barButtons(); both must give one action the same index, or
            // the menu and the bar would stand for different actions.
            map.insert(QStringLiteral("index"), item.id.mid(7).toInt());
            map.insert(QStringLiteral("text"), item.label);
            map.insert(QStringLiteral("icon"), QStringLiteral("refresh"));
        }
        list.append(map);
    }
    return list;
}

QString SolidScaffoldModel::overflowTooltip()
{
    return QStringLiteral("**More**\n\nThe buttons you moved to this menu.");
}

QString SolidScaffoldModel::versionTooltip() const
{
    return QStringLiteral("**Version ") + _version
        + QStringLiteral("**\n\nClick to view the changelog, if there is one.");
}

void SolidScaffoldModel::setChangeLogUrl(const QString& url)
{
    if (url == _changeLogUrl)
        return;
    _changeLogUrl = url;
    Q_EMIT changeLogChanged();
}

void SolidScaffoldModel::setShowVersion(bool shown)
{
    if (shown == _showVersion)
        return;
    // This is only the wish. showVersion() also needs a known version, so it can still answer
    // false after true was set.
    _showVersion = shown;
    Q_EMIT changeLogChanged();
}

void SolidScaffoldModel::openChangeLog() const
{
    const QUrl url(_changeLogUrl);
    if (_changeLogUrl.isEmpty() || !url.isValid() || !platform::PlatformServices::has<platform::UrlLauncher>())
        return;
    if (!platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url))
        qWarning().noquote() << "Cannot launch URL:" << url.toString();
}

void SolidScaffoldModel::openProfileCard() const
{
    const auto parts = loggedIn() ? WebIdParts::tryParse(_webId) : std::nullopt;
    if (!parts)
        return;
    // Strict parsing refuses a malformed address instead of repairing it, and so gives an error
    // text for the log.
    const QUrl url(parts->profileCardUrl(), QUrl::StrictMode);
    // Gathers the reason so that both causes are logged with the same words. Being logged out or
    // having a WebID that does not parse has already returned without a message.
    QString problem;
    if (!url.isValid())
        problem = QStringLiteral("not an address: ") + url.errorString();
    else if (!platform::PlatformServices::has<platform::UrlLauncher>())
        problem = QStringLiteral("no URL launcher registered");
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Error launching profile URL: ") + problem;
        return;
    }
    if (!platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url))
        qWarning().noquote() << "Cannot launch URL: " + url.toString();
}

void SolidScaffoldModel::setProfileName(const QString& name)
{
    if (name == _profileName)
        return;
    _profileName = name;
    Q_EMIT statusChanged();
}

QString SolidScaffoldModel::profileTooltip() const
{
    QString tip = QStringLiteral("**Profile**\n\n");
    if (!_profileName.isEmpty())
        tip += QStringLiteral("Signed in as ") + _profileName + QStringLiteral(". ");
    return tip
        + QStringLiteral("Click to manage your profile, the Pod user interface related settings and activities, "
                         "and the Pod session.");
}

void SolidScaffoldModel::setBackupAvailable(bool available)
{
    if (available == _backupAvailable)
        return;
    _backupAvailable = available;
    Q_EMIT backupAvailableChanged();
}

void SolidScaffoldModel::changePassword(QQuickItem* context)
{
    runChangePassword(QPointer<QQuickItem>(context));
}

QCoro::Task<void> SolidScaffoldModel::runChangePassword(QPointer<QQuickItem> context)
{
    QPointer<SolidScaffoldModel> self(this);
    // The message of an earlier attempt is removed before the new one starts, so it does not stand
    // beside the open dialog.
    if (!_changePasswordError.isEmpty()) {
        _changePasswordError.clear();
        Q_EMIT changePasswordErrorChanged();
    }
    // Only a missing login is told to the user, through the property and a message; other failures
    // go to the log alone. The flag carries the case past the await, where self must be tested
    // before the error is stored.
    bool refused = false;
    try {
        co_await changePasswordPopup(context);
    } catch (const pod::NotLoggedInException&) {
        refused = true;
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Failed to change the account password: ")
                + QString::fromUtf8(error.what());
    }
    if (refused && self) {
        self->_changePasswordError = QStringLiteral("You must be signed in to change your Pod password.");
        Q_EMIT self->changePasswordErrorChanged();
        SolidMessages::instance().show(self->_changePasswordError, 7000, SolidMessages::Tone::error);
    }
}

void SolidScaffoldModel::recheckLoginFromOverflow(int delayMs)
{
    // Even a delay of 0 waits for the next turn of the event loop, so the menu's own handling
    // finishes first. The timer is dropped if the model is destroyed.
    QTimer::singleShot(
        delayMs, this, [this] { readLoginState(QStringLiteral("Error checking login status in overflow menu: ")); });
}

void SolidScaffoldModel::recheckLoginFromProfileMenu(int delayMs)
{
    QTimer::singleShot(
        delayMs, this, [this] { readLoginState(QStringLiteral("ProfileMenuChip: login status check failed: ")); });
}

QCoro::Task<void> SolidScaffoldModel::loadWebId()
{
    co_await readLoginState(QStringLiteral("Error loading current webId: "));
}

QCoro::Task<void> SolidScaffoldModel::readLoginState(QString failureLine)
{
    QPointer<SolidScaffoldModel> self(this);
    std::optional<QString> webId;
    try {
        // A WebID alone does not prove a valid login, so it is thrown away when the second check
        // says no.
        webId = co_await auth::getWebId();
        if (!co_await auth::isUserLoggedIn())
            webId.reset();
    } catch (const std::exception& error) {
        qWarning().noquote() << failureLine + QString::fromUtf8(error.what());
        // The second call may throw after the first has already filled webId, so it is emptied
        // here and a failure reads as logged out.
        webId.reset();
    }
    // No WebID is passed on as an empty string, which also marks the login state as known. When
    // two reads overlap, the one that finishes last decides.
    if (self)
        self->setWebId(webId.value_or(QString()));
}

QString SolidScaffoldModel::tipForDisplay(const QString& text)
{
    return stripLineIndent(text);
}

} // namespace tessary::ui
