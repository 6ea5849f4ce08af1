#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tessary::platform {
class PreferencesStore;
}

#include "ui_kit/scaffold/app_bar_actions.h"

namespace tessary::ui {

class SolidPreferencesNotifier;

// The frame's rules and texts: which navigation shows at the frame's width, the remembered page,
// and the words of the title bar, the status bar and the drawer tiles for the login, key and theme
// state it is given. QML binds the state in and lays the frame out from the answers.
class SolidScaffoldModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(int pageCount READ pageCount WRITE setPageCount NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(bool statusBarOneRow READ statusBarOneRow NOTIFY layoutChanged)
    Q_PROPERTY(bool showBottomBar READ showBottomBar NOTIFY layoutChanged)
    Q_PROPERTY(bool drawerListsPages READ drawerListsPages NOTIFY layoutChanged)
    Q_PROPERTY(int statusBarHeight READ statusBarHeight NOTIFY layoutChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectPage NOTIFY selectedIndexChanged)

    Q_PROPERTY(bool loginKnown READ loginKnown NOTIFY statusChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY statusChanged)
    Q_PROPERTY(QString webId READ webId WRITE setWebId NOTIFY statusChanged)
    Q_PROPERTY(QString defaultServer READ defaultServer WRITE setDefaultServer NOTIFY statusChanged)
    // The configured server's own text for the status bar (empty: its address for display).
    Q_PROPERTY(QString serverDisplay READ serverDisplay WRITE setServerDisplay NOTIFY statusChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY statusChanged)
    Q_PROPERTY(QString serverText READ serverText NOTIFY statusChanged)
    Q_PROPERTY(QString serverTooltip READ serverTooltip NOTIFY statusChanged)
    // What the app found wrong with the pod while logged in ("Can't reach your pod"); empty when nothing.
    Q_PROPERTY(QString podProblem READ podProblem WRITE setPodProblem NOTIFY statusChanged)
    // Logged in and the pod answering: the login item in the colour of success.
    Q_PROPERTY(bool loginHealthy READ loginHealthy NOTIFY statusChanged)
    Q_PROPERTY(QString loginText READ loginText NOTIFY statusChanged)
    Q_PROPERTY(QString loginTooltip READ loginTooltip NOTIFY statusChanged)
    Q_PROPERTY(QString loginTileTooltip READ loginTileTooltip NOTIFY statusChanged)
    Q_PROPERTY(QString menuIcon READ menuIcon NOTIFY statusChanged)
    Q_PROPERTY(QString menuTooltip READ menuTooltip NOTIFY statusChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY statusChanged)
    Q_PROPERTY(QString webIdDisplay READ webIdDisplay NOTIFY statusChanged)

    Q_PROPERTY(bool keyKnown READ keyKnown WRITE setKeyKnown NOTIFY statusChanged)
    Q_PROPERTY(bool keySaved READ keySaved WRITE setKeySaved NOTIFY statusChanged)
    Q_PROPERTY(QString keyText READ keyText NOTIFY statusChanged)
    Q_PROPERTY(QString keyIcon READ keyIcon NOTIFY statusChanged)
    Q_PROPERTY(QString keyTooltip READ keyTooltip CONSTANT)
    Q_PROPERTY(QString keyTileTooltip READ keyTileTooltip NOTIFY statusChanged)

    // The theme as SolidThemeNotifier holds it.
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeChanged)
    Q_PROPERTY(bool platformDark READ platformDark NOTIFY themeChanged)
    Q_PROPERTY(QString themeIcon READ themeIcon NOTIFY themeChanged)
    Q_PROPERTY(QString themeTooltip READ themeTooltip NOTIFY themeChanged)

    // The title bar's buttons: the app's actions, whether the theme button exists, and from them
    // the user's layout.
    Q_PROPERTY(QStringList actionLabels READ actionLabels WRITE setActionLabels NOTIFY actionsChanged)
    Q_PROPERTY(QStringList actionIcons READ actionIcons WRITE setActionIcons NOTIFY actionsChanged)
    Q_PROPERTY(bool themeToggle READ themeToggle WRITE setThemeToggle NOTIFY actionsChanged)
    // {id, label, icon, kind ("theme", "action", "about"), index} in the bar, left to right.
    Q_PROPERTY(QVariantList barButtons READ barButtons NOTIFY actionsChanged)
    // {id, text, icon, kind, index} of the overflow menu; empty when it is not shown.
    Q_PROPERTY(QVariantList overflowItems READ overflowItems NOTIFY actionsChanged)
    Q_PROPERTY(QString overflowTooltip READ overflowTooltip CONSTANT)

    // The version item and the change log.
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString versionTooltip READ versionTooltip CONSTANT)
    Q_PROPERTY(QString changeLogUrl READ changeLogUrl WRITE setChangeLogUrl NOTIFY changeLogChanged)
    Q_PROPERTY(bool showVersion READ showVersion WRITE setShowVersion NOTIFY changeLogChanged)

    // The profile button and its menu.
    Q_PROPERTY(QString profileName READ profileName WRITE setProfileName NOTIFY statusChanged)
    Q_PROPERTY(QString profileTooltip READ profileTooltip NOTIFY statusChanged)
    Q_PROPERTY(bool accountEntriesShown READ accountEntriesShown NOTIFY statusChanged)
    Q_PROPERTY(bool backupAvailable READ backupAvailable WRITE setBackupAvailable NOTIFY backupAvailableChanged)
    Q_PROPERTY(QString changePasswordError READ changePasswordError NOTIFY changePasswordErrorChanged)

public:
    static constexpr int wideWidth = 600;
    static constexpr int oneRowStatusWidth = 800;
    static constexpr const char* lastIndexKey = "veltrix_last_menu_index";
    static constexpr const char* bottomBarKey = "veltrix_menu_in_bottom_bar";

    // Without a store the registered preferences and the process-wide notifier are used; with a
    // store and no notifier, a notifier of its own over that store.
    explicit SolidScaffoldModel(QObject* parent = nullptr);
    SolidScaffoldModel(std::shared_ptr<platform::PreferencesStore> store, QObject* parent = nullptr);
    SolidScaffoldModel(std::shared_ptr<platform::PreferencesStore> store, SolidPreferencesNotifier* preferences,
        QObject* parent = nullptr);

    // The layout goes to the preferences only once every initial binding is in: a frame made
    // asynchronously binds its actions some turns after it exists.
    void classBegin() override { _complete = false; }
    void componentComplete() override;

    qreal width() const { return _width; }
    void setWidth(qreal width);
    int pageCount() const { return _pageCount; }
    void setPageCount(int count);
    bool wide() const { return _width >= wideWidth; }
    bool statusBarOneRow() const { return _width >= oneRowStatusWidth; }
    bool menuInBottomBar() const;
    bool showBottomBar() const { return !wide() && menuInBottomBar() && _pageCount > 0; }
    bool drawerListsPages() const { return !showBottomBar(); }
    int statusBarHeight() const { return statusBarOneRow() ? 40 : 56; }
    int selectedIndex() const { return _selected; }
    void selectPage(int index);

    bool loginKnown() const { return _loginKnown; }
    bool loggedIn() const { return _loginKnown && !_webId.isEmpty(); }
    QString webId() const { return _webId; }
    // A WebID from the login status (empty: logged out); the login state is known from then on.
    void setWebId(const QString& webId);
    QString defaultServer() const { return _defaultServer; }
    void setDefaultServer(const QString& server);
    QString serverDisplay() const { return _serverDisplay; }
    void setServerDisplay(const QString& text);
    QString serverUrl() const;
    QString serverText() const;
    QString serverTooltip() const;
    QString podProblem() const { return _podProblem; }
    void setPodProblem(const QString& problem);
    bool loginHealthy() const { return loggedIn() && _podProblem.isEmpty(); }
    // "Logged In", "Not Logged In", or the pod's problem while logged in.
    QString loginText() const;
    QString loginTooltip() const;
    QString loginTileTooltip() const;
    QString menuIcon() const;
    QString menuTooltip() const;
    QString displayName() const;
    QString webIdDisplay() const;

    bool keyKnown() const { return _keyKnown; }
    void setKeyKnown(bool known);
    bool keySaved() const { return _keySaved; }
    void setKeySaved(bool saved);
    QString keyText() const;
    QString keyIcon() const;
    QString keyTooltip() const;
    QString keyTileTooltip() const;

    QString themeMode() const;
    bool platformDark() const;
    QString themeIcon() const;
    QString themeTooltip() const;

    QStringList actionLabels() const { return _actionLabels; }
    void setActionLabels(const QStringList& labels);
    QStringList actionIcons() const { return _actionIcons; }
    void setActionIcons(const QStringList& icons);
    bool themeToggle() const { return _themeToggle; }
    void setThemeToggle(bool shown);
    // The layout the bar is drawn from (bootstrapped from the stored one).
    const SolidAppBarActionItems& layout() const { return _layout; }
    QVariantList barButtons() const;
    QVariantList overflowItems() const;
    static QString overflowTooltip();
    // The overflow menu's text for the theme item.
    QString themeMenuText() const;

    QString version() const { return _version; }
    QString versionTooltip() const;
    QString changeLogUrl() const { return _changeLogUrl; }
    void setChangeLogUrl(const QString& url);
    bool showVersion() const { return _showVersion && !_version.isEmpty(); }
    void setShowVersion(bool shown);
    Q_INVOKABLE void openChangeLog() const;
    // Opens the profile card of the WebID in the browser.
    Q_INVOKABLE void openProfileCard() const;

    QString profileName() const { return _profileName; }
    void setProfileName(const QString& name);
    QString profileTooltip() const;
    bool accountEntriesShown() const { return !_loginKnown || loggedIn(); }
    bool backupAvailable() const { return _backupAvailable; }
    void setBackupAvailable(bool available);
    QString changePasswordError() const { return _changePasswordError; }
    // The profile menu's entries.
    Q_INVOKABLE void requestProfile() { Q_EMIT profileRequested(); }
    Q_INVOKABLE void requestBackup() { Q_EMIT backupRequested(); }
    Q_INVOKABLE void changePassword(QQuickItem* context);
    QCoro::Task<void> runChangePassword(QPointer<QQuickItem> context);
    // The overflow menu or the profile menu chose (or opened): the login state is read again after
    // `delayMs`, a failure logged in the menu's words and read as logged out.
    Q_INVOKABLE void recheckLoginFromOverflow(int delayMs = 0);
    Q_INVOKABLE void recheckLoginFromProfileMenu(int delayMs = 0);
    // The WebID while a valid login is held, else none; read at the frame's start.
    QCoro::Task<void> loadWebId();
    QCoro::Task<void> readLoginState(QString failureLine);

    // Opens the server address in the browser.
    Q_INVOKABLE void openServer() const;
    // The key item and tile: asks for the security key over `context` while logged in (else the
    // Login Required dialog), then reports the key status.
    Q_INVOKABLE void openKeyManager(QQuickItem* context, const QString& title);
    QCoro::Task<void> runKeyManager(QPointer<QQuickItem> context, QString title);
    // The login item: the logout dialog when logged in, else the login screen.
    Q_INVOKABLE void loginAction(QQuickItem* context);
    QCoro::Task<void> runLoginAction(QPointer<QQuickItem> context);

    // The rail's, drawer's and bottom bar's tabs of a menu (a list of SolidMenuItem).
    Q_INVOKABLE static QVariantList navTabs(const QVariant& menu);

    // Help texts are kept as written and shown with every line's leading white space removed, so
    // Markdown does not take an indented line for code.
    static QString tipForDisplay(const QString& text);

Q_SIGNALS:
    void layoutChanged();
    void selectedIndexChanged();
    void statusChanged();
    void themeChanged();
    // The key manager or prompt changed whether a key is held.
    void keyStatusReported(bool saved);
    void actionsChanged();
    void changeLogChanged();
    void backupAvailableChanged();
    void changePasswordErrorChanged();
    void profileRequested();
    void backupRequested();

private:
    platform::PreferencesStore& store() const;
    void restoreIndex();
    void rebuildLayout();
    SolidAppBarActionItems bootstrappedLayout() const;
    SolidPreferencesNotifier& preferences() const;

    std::shared_ptr<platform::PreferencesStore> _store;
    qreal _width = 0;
    int _pageCount = 0;
    int _selected = 0;
    bool _indexRestored = false;
    bool _loginKnown = false;
    QString _webId;
    QString _defaultServer;
    QString _serverDisplay;
    QString _podProblem;
    bool _keyKnown = false;
    bool _keySaved = false;
    SolidPreferencesNotifier* _preferences = nullptr;
    QStringList _actionLabels;
    QStringList _actionIcons;
    bool _themeToggle = true;
    SolidAppBarActionItems _layout;
    bool _handOverPending = false;
    // False while QML is still setting the initial bindings (an asynchronous creation spreads them
    // over several turns of the event loop).
    bool _complete = true;
    QString _version;
    QString _changeLogUrl;
    bool _showVersion = true;
    QString _profileName;
    bool _backupAvailable = false;
    QString _changePasswordError;
};

} // namespace tessary::ui
