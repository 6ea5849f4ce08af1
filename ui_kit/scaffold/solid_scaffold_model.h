#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

namespace tessary::platform {
class PreferencesStore;
}

namespace tessary::ui {

// The frame's rules and texts: which navigation shows at the frame's width, the remembered page,
// and the words of the title bar, the status bar and the drawer tiles for the login, key and theme
// state it is given. QML binds the state in and lays the frame out from the answers.
class SolidScaffoldModel : public QObject {
    Q_OBJECT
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
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY statusChanged)
    Q_PROPERTY(QString serverText READ serverText NOTIFY statusChanged)
    Q_PROPERTY(QString serverTooltip READ serverTooltip NOTIFY statusChanged)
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

    Q_PROPERTY(QString themeMode READ themeMode WRITE setThemeMode NOTIFY themeChanged)
    Q_PROPERTY(bool platformDark READ platformDark WRITE setPlatformDark NOTIFY themeChanged)
    Q_PROPERTY(QString themeIcon READ themeIcon NOTIFY themeChanged)
    Q_PROPERTY(QString themeTooltip READ themeTooltip NOTIFY themeChanged)

public:
    static constexpr int wideWidth = 600;
    static constexpr int oneRowStatusWidth = 800;
    static constexpr const char* lastIndexKey = "veltrix_last_menu_index";
    static constexpr const char* bottomBarKey = "veltrix_menu_in_bottom_bar";

    // Without a store the registered preferences are used.
    explicit SolidScaffoldModel(QObject* parent = nullptr);
    SolidScaffoldModel(std::shared_ptr<platform::PreferencesStore> store, QObject* parent = nullptr);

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
    QString serverUrl() const;
    QString serverText() const;
    QString serverTooltip() const;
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

    QString themeMode() const { return _themeMode; }
    void setThemeMode(const QString& mode);
    bool platformDark() const { return _platformDark; }
    void setPlatformDark(bool dark);
    QString themeIcon() const;
    QString themeTooltip() const;

    // Opens the server address in the browser.
    Q_INVOKABLE void openServer() const;
    // The key item and tile: asks for the security key over `context` while logged in, then
    // reports the key status.
    Q_INVOKABLE void openKeyManager(QQuickItem* context, const QString& title);
    QCoro::Task<void> runKeyManager(QPointer<QQuickItem> context, QString title);
    // The login item and tile: logs out when logged in, then (or else) shows the login screen.
    Q_INVOKABLE void loginAction(QQuickItem* context);
    QCoro::Task<void> runLoginAction(QPointer<QQuickItem> context);

    // Help texts are kept as written and shown with every line's leading white space removed, so
    // Markdown does not take an indented line for code.
    static QString tipForDisplay(const QString& text);
    // "host/user" of a WebID, or the address without its scheme and profile-card ending.
    static QString formatForDisplay(const QString& webIdOrUrl);
    // scheme://host[:port] of a WebID.
    static QString serverOf(const QString& webId);
    static QString userNameOf(const QString& webId);

Q_SIGNALS:
    void layoutChanged();
    void selectedIndexChanged();
    void statusChanged();
    void themeChanged();
    // The key manager or prompt changed whether a key is held.
    void keyStatusReported(bool saved);

private:
    platform::PreferencesStore& store() const;
    void restoreIndex();

    std::shared_ptr<platform::PreferencesStore> _store;
    qreal _width = 0;
    int _pageCount = 0;
    int _selected = 0;
    bool _indexRestored = false;
    bool _loginKnown = false;
    QString _webId;
    QString _defaultServer;
    bool _keyKnown = false;
    bool _keySaved = false;
    QString _themeMode = QStringLiteral("system");
    bool _platformDark = false;
};

} // namespace tessary::ui
