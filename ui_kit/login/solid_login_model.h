#pragma once

#include "pod/resources/app_resources.h"
#include "ui_kit/login/connection_diagnosis.h"
#include "ui_kit/login/login_styles.h"
#include "ui_kit/navigation/snackbar_config.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessary::ui {

class SolidBusyDialog;

// What the login flow hands to parts it does not own; tests put their own in.
struct SolidLoginHooks {
    // The security-key prompt after a login to a complete pod: true when a verified key is held.
    std::function<QCoro::Task<bool>()> askForKey;
    // The Register dialog: true when an account was created.
    std::function<QCoro::Task<bool>(QPointer<QQuickItem>, QString)> openRegister;
    // Why the server could not be reached.
    std::function<QCoro::Task<NetworkStatus>(QString)> diagnose;
    // The "Cannot access secure storage" dialog.
    std::function<QCoro::Task<void>(QPointer<QQuickItem>, QString)> showSecureStorageError;
};

// The login page: settings from the embedding app, the page's state, and the whole flow from
// restoring a saved login to handing over to the setup screen or the app.
class SolidLoginModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set by the page from the app's settings.
    Q_PROPERTY(QString title MEMBER _title NOTIFY settingsChanged)
    Q_PROPERTY(QString appDirectory MEMBER _appDirectory NOTIFY settingsChanged)
    // What the app's first screen reads (paths below the app folder), asked for with the key files
    // as soon as a login is restored.
    Q_PROPERTY(QStringList firstReads MEMBER _firstReads NOTIFY settingsChanged)
    Q_PROPERTY(QString defaultServer READ defaultServer WRITE setDefaultServer NOTIFY settingsChanged)
    Q_PROPERTY(QString oidcClientId MEMBER _oidcClientId NOTIFY settingsChanged)
    Q_PROPERTY(QStringList redirectUris MEMBER _redirectUris NOTIFY settingsChanged)
    Q_PROPERTY(QString homeLink MEMBER _homeLink NOTIFY settingsChanged)
    Q_PROPERTY(QString logo MEMBER _logo NOTIFY settingsChanged)
    Q_PROPERTY(QString image MEMBER _image NOTIFY settingsChanged)
    // Whether the page may be left without a login (through Continue); false: it waits for one.
    Q_PROPERTY(bool skipLoginEnabled MEMBER _skipLoginEnabled NOTIFY settingsChanged)
    // The messages' settings, handed to SolidMessages when the page starts.
    Q_PROPERTY(SnackbarConfig* messageConfig MEMBER _messageConfig NOTIFY settingsChanged)
    Q_PROPERTY(SolidLoginButtonStyle* continueButtonStyle READ continueButtonStyle WRITE setContinueButtonStyle NOTIFY
            settingsChanged)
    // Handed to SolidAuthHandler for the key manager when the page starts.
    Q_PROPERTY(SolidLoginButtonStyle* changeKeyButtonStyle MEMBER _changeKeyButtonStyle NOTIFY settingsChanged)
    // Continue is offered when its style shows it and the page may be left without a login.
    Q_PROPERTY(bool continueShown READ continueShown NOTIFY settingsChanged)
    // What the page shows: the configured images, or their stand-ins when missing.
    Q_PROPERTY(QString logoSource READ logoSource NOTIFY stateChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY stateChanged)
    // The page's width, for its layout.
    Q_PROPERTY(qreal pageWidth READ pageWidth WRITE setPageWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY layoutChanged)
    Q_PROPERTY(bool veryNarrow READ veryNarrow NOTIFY layoutChanged)
    Q_PROPERTY(qreal cardMargin READ cardMargin NOTIFY layoutChanged)

    Q_PROPERTY(QString serverText READ serverText WRITE setServerText NOTIFY serverTextChanged)
    Q_PROPERTY(QStringList knownServers READ knownServers CONSTANT)
    Q_PROPERTY(bool staySignedIn READ staySignedIn NOTIFY staySignedInChanged)
    Q_PROPERTY(bool startupDone READ startupDone NOTIFY stateChanged)
    Q_PROPERTY(bool autoLoginChecking READ autoLoginChecking NOTIFY stateChanged)
    // Only a progress indicator while starting or restoring.
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY stateChanged)

    Q_PROPERTY(QString loginTooltip READ loginTooltip CONSTANT)
    Q_PROPERTY(QString registerTooltip READ registerTooltip CONSTANT)
    Q_PROPERTY(QString staySignedInTooltip READ staySignedInTooltip CONSTANT)
    Q_PROPERTY(QString serverTooltip READ serverTooltip CONSTANT)

public:
    // How long the login waits for the browser before offering its address to copy.
    static constexpr int linkOfferDelayMs = 4000;

    explicit SolidLoginModel(QObject* parent = nullptr);
    ~SolidLoginModel() override;

    static SolidLoginHooks& hooks();

    QString defaultServer() const;
    void setDefaultServer(const QString& server);
    qreal pageWidth() const { return _pageWidth; }
    void setPageWidth(qreal width);
    bool narrow() const { return _pageWidth < 1175; }
    bool veryNarrow() const { return _pageWidth < 750; }
    qreal cardMargin() const { return (narrow() && !veryNarrow() ? 0.25 : 0.05) * _pageWidth; }

    QString serverText() const { return _serverText; }
    void setServerText(const QString& text);
    QStringList knownServers() const;
    bool staySignedIn() const { return _staySignedIn; }
    bool startupDone() const { return _startupDone; }
    bool autoLoginChecking() const { return _autoLoginChecking; }
    bool showProgress() const { return !_startupDone || !_imagesResolved || _autoLoginChecking; }
    QString logoSource() const { return _logoSource; }
    QString imageSource() const { return _imageSource; }
    bool busy() const { return _busy; }
    QString versionText() const { return QStringLiteral("Version ") + _appVersion; }
    bool continueShown() const;
    SolidLoginButtonStyle* continueButtonStyle() const { return _continueButtonStyle; }
    void setContinueButtonStyle(SolidLoginButtonStyle* style);

    static QString loginTooltip();
    static QString registerTooltip();
    static QString staySignedInTooltip();
    static QString serverTooltip();

    // The page has started: preferences, theme, the stale-login clean-up, then the restore.
    Q_INVOKABLE void start(QQuickItem* page);
    QCoro::Task<void> pageStart(QPointer<QQuickItem> page);

    Q_INVOKABLE void login();
    Q_INVOKABLE void registerAccount();
    Q_INVOKABLE void tryAnotherAccount();
    Q_INVOKABLE void toggleStaySignedIn();
    // Continue: into the app with the login held, or without one where that is allowed.
    Q_INVOKABLE void continueToApp();
    // Info: the app's home page in the browser.
    Q_INVOKABLE void openInfo() const;
    // The busy dialog's Cancel.
    Q_INVOKABLE void cancelLogin();

    // A typed edit of the server field: stores it and answers the completion, if any, as
    // {"text": full address, "selectFrom": where the added tail starts}.
    Q_INVOKABLE QVariantMap serverEdited(const QString& text);
    // A server picked from the drop-down.
    Q_INVOKABLE void chooseServer(const QString& server);

    QCoro::Task<void> performLogin();
    QCoro::Task<void> handleLogin(QString server);
    QCoro::Task<void> proceedWithPodSetup(QString server);
    QCoro::Task<bool> performContinue();
    QCoro::Task<void> continueFlow();
    QCoro::Task<void> performTryAnotherAccount();
    QCoro::Task<bool> checkAutoLogin();
    QCoro::Task<void> clearSessionIfRequired();

Q_SIGNALS:
    void settingsChanged();
    void layoutChanged();
    void serverTextChanged();
    void staySignedInChanged();
    void stateChanged();

private:
    // Flows started from the page end here: what they throw is logged, never raised into the loop.
    static QCoro::Task<void> guarded(QCoro::Task<void> flow, const char* name);
    void loadDefaultStructure();
    void setBusy(bool busy);
    void setAutoLoginChecking(bool checking);
    void closeBusyDialog();
    QString serverOrDefault() const;
    QCoro::Task<QString> failureMessage(QString prefix, QString address);

    QString _title;
    QString _appDirectory;
    QStringList _firstReads;
    std::optional<QString> _defaultServer;
    QString _oidcClientId;
    QStringList _redirectUris;
    QString _homeLink;
    QString _logo;
    QString _image;
    bool _skipLoginEnabled = false;
    QPointer<SnackbarConfig> _messageConfig;
    QPointer<SolidLoginButtonStyle> _continueButtonStyle;
    QPointer<SolidLoginButtonStyle> _changeKeyButtonStyle;
    QString _logoSource;
    QString _imageSource;
    bool _imagesResolved = false;
    qreal _pageWidth = 1280;

    QString _serverText;
    int _typedLength = 0;
    QString _appVersion;
    bool _dialogCanceled = false;
    bool _structureLoaded = false;
    QStringList _defaultFolders;
    QList<std::pair<QString, QStringList>> _defaultFiles;
    bool _autoLoginChecking = false;
    bool _startupDone = false;
    bool _staySignedIn = true;
    bool _busy = false;
    QPointer<QQuickItem> _page;
    QPointer<SolidBusyDialog> _busyDialog;
    QTimer _browserHint;
    QTimer _linkOffer;
};

// The structure test's findings as the setup screen reads them ("folders", "files",
// "folderNames", "fileNames").
QVariantMap structureResultMap(const pod::StructureTestResult& result);
// Update mode: something is missing but the key file is there.
bool isPodUpdateMode(const pod::StructureTestResult& result);
// The package name for the pod messages: first letter upper case, a trailing "pod" as "Pod";
// "the App" when there is none.
QString appNameForMessages(const QString& packageName);
// The known server completing `typed` when exactly one starts with it (case-insensitive) and
// differs from it.
std::optional<QString> completeServer(const QString& typed, const QStringList& servers);
// The "Cannot access secure storage" text for a secure-store error (snapName: $SNAP_NAME).
QString secureStorageErrorText(const QString& error, const QString& snapName);
// Scheme, host and port; nothing for a text that does not parse as an address with a host.
std::optional<QString> originOf(const QString& address);
// The redirect address's loopback port is held by another program.
bool redirectPortTaken(const QStringList& redirectUris);

} // namespace tessary::ui
