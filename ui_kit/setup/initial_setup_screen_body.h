#pragma once

#include "ui_kit/setup/enc_key_input_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// What the setup will create, as the Resources dialog lists it: the common base address and the
// paths below it (folders end in "/"), without duplicates, sorted.
struct ResourceListing {
    QString basePath;
    QStringList relativePaths;
};
ResourceListing listResources(const QStringList& folders, const QStringList& files);

// The package name as the screens write it: first letter upper-cased, a trailing "pod" as "Pod";
// "the App" when there is none.
QString podAppName(const QString& packageName);

// The setup wizard after a login found the pod incomplete: asks for the security key (twice on
// first setup), creates what is missing, then opens the app.
class InitialSetupScreenBody : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"result": {folders, files, folderNames, fileNames}, "updateMode": bool}, as the login gives it.
    Q_PROPERTY(QVariantMap setupInfo READ setupInfo WRITE setSetupInfo NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool updateMode READ updateMode NOTIFY changed)
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(QString webId READ webId NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString badgeIcon READ badgeIcon NOTIFY changed)
    Q_PROPERTY(QString wizardTitle READ wizardTitle NOTIFY changed)
    Q_PROPERTY(QString forAppLine READ forAppLine NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    Q_PROPERTY(QString submitTip READ submitTip NOTIFY changed)
    Q_PROPERTY(QString resourcesTip READ resourcesTip NOTIFY changed)
    Q_PROPERTY(QString logoutTip READ logoutTip NOTIFY changed)
    Q_PROPERTY(tessary::ui::EncKeyInputForm* form READ form NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString busyText READ busyText CONSTANT)
    Q_PROPERTY(QString basePath READ basePath NOTIFY changed)
    Q_PROPERTY(QStringList resourcePaths READ resourcePaths NOTIFY changed)

public:
    explicit InitialSetupScreenBody(QObject* parent = nullptr);

    QVariantMap setupInfo() const { return _setupInfo; }
    void setSetupInfo(const QVariantMap& info);
    bool ready() const { return _ready; }
    bool updateMode() const { return _updateMode; }
    QString appName() const { return _appName; }
    QString webId() const { return _webId; }
    QString serverName() const;
    QString badgeIcon() const;
    QString wizardTitle() const;
    QString forAppLine() const { return QStringLiteral("for ") + _appName; }
    QString introText() const;
    QString submitTip() const;
    QString resourcesTip() const;
    QString logoutTip() const;
    EncKeyInputForm* form() const { return _form; }
    bool busy() const { return _busy; }
    static QString busyText() { return QStringLiteral("Creating resources..."); }
    QString basePath() const { return _listing.basePath; }
    QStringList resourcePaths() const { return _listing.relativePaths; }

    // The page has started: the app name and the login's WebID are read.
    Q_INVOKABLE void start();
    void setWebId(const QString& webId);
    Q_INVOKABLE void submit() { resCreateFormSubmission(); }
    Q_INVOKABLE void back();
    Q_INVOKABLE void showResources(QQuickItem* context);
    Q_INVOKABLE void logout(QQuickItem* context);

    // Validates the form and creates the resources; true when the app was opened.
    QCoro::Task<bool> resCreateFormSubmission();

Q_SIGNALS:
    void changed();
    void busyChanged();

private:
    void setBusy(bool busy);
    QCoro::Task<void> runLogout(QPointer<QQuickItem> context);

    QVariantMap _setupInfo;
    QStringList _folders;
    QStringList _files;
    ResourceListing _listing;
    bool _ready = false;
    bool _updateMode = false;
    QString _appName = QStringLiteral("the App");
    QString _webId;
    QPointer<EncKeyInputForm> _form;
    bool _busy = false;
};

} // namespace tessary::ui
