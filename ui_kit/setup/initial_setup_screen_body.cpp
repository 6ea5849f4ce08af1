/*
 * Drives the setup wizard, from the login's list of missing resources to a pod that is set up and
 * an opened app. setSetupInfo() derives the resource listing and picks a form with or without the
 * retype field; start() adds the app name and the WebID, from which the texts are built on each
 * read. A submission validates the form, asks the pod again what is missing, and then either sets
 * the key or initialises the pod. A failure is shown as a message and the wizard stays open for
 * another try, switched to update mode if the pod was set up elsewhere.
 */
#include "ui_kit/setup/initial_setup_screen_body.h"

#include "pod/address/pod_paths.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_notifier.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace tessary::ui {
namespace {

constexpr int kFailureMs = 6000;

QStringList stringList(const QVariant& value)
{
    QStringList list;
    for (const QVariant& item : value.toList())
        list.append(item.toString());
    // Covers a value that is no list, such as a single string, which becomes a list of one; an
    // absent value stays an empty list.
    if (list.isEmpty())
        list = value.toStringList();
    return list;
}

} // namespace

ResourceListing listResources(const QStringList& folders, const QStringList& files)
{
    QStringList all = folders + files;
    if (all.isEmpty())
        return {};
    // Ordered by length alone, because the shortest path determines the base. `shortest` below
    // refers into this list, so the list must not change after it.
    std::stable_sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
    const QString& shortest = all.first();
    QString base = shortest;
    // A folder serves as the base itself. For a file, its name and the folder around it are
    // dropped: kim/app/logs/a.ttl becomes kim/app/.
    if (!shortest.endsWith(QLatin1Char('/'))) {
        QStringList parts = shortest.split(QLatin1Char('/'));
        parts.removeLast();
        if (!parts.isEmpty())
            parts.removeLast();
        base = parts.join(QLatin1Char('/')) + QLatin1Char('/');
    }
    // The size check leaves out the base itself, which would be an empty entry; a path that does
    // not start with the base is not listed.
    QStringList relative;
    for (const QString& path : all)
        if (path.startsWith(base) && path.size() > base.size())
            relative.append(path.mid(base.size()));
    relative.removeDuplicates();
    // Until here the entries are still in order of length.
    relative.sort();
    return {base, relative};
}

QString podAppName(const QString& packageName)
{
    if (packageName.isEmpty())
        return QStringLiteral("the App");
    // Case-sensitive and tied to the end, and applied after the first letter is upper-cased:
    // "keypod" becomes "Keypod", then "KeyPod", while "podcast" just becomes "Podcast".
    static const QRegularExpression trailingPod(QStringLiteral("pod$"));
    QString name = packageName.left(1).toUpper() + packageName.mid(1);
    name.replace(trailingPod, QStringLiteral("Pod"));
    return name;
}

// The form with a retype field matches the initial _updateMode of false, so form() can be used
// before setSetupInfo() is called.
InitialSetupScreenBody::InitialSetupScreenBody(QObject* parent)
        : QObject(parent), _form(new EncKeyInputForm(true, this))
{
}

void InitialSetupScreenBody::setSetupInfo(const QVariantMap& info)
{
    _setupInfo = info;
    const QVariantMap result = info.value(QStringLiteral("result")).toMap();
    _folders = stringList(result.value(QStringLiteral("folders")));
    _files = stringList(result.value(QStringLiteral("files")));
    _listing = listResources(_folders, _files);
    const bool updateMode = info.value(QStringLiteral("updateMode")).toBool();
    // The form is replaced only when the mode changes or it is gone; new info in the same mode
    // keeps what the user has typed.
    if (updateMode != _updateMode || !_form) {
        _updateMode = updateMode;
        // Deleted later, not at once, because bindings may still point at the old form until
        // changed() below makes them read the new one.
        if (_form)
            _form->deleteLater();
        _form = new EncKeyInputForm(!_updateMode, this);
    }
    Q_EMIT changed();
}

void InitialSetupScreenBody::start()
{
    _appName = podAppName(pod::getAppNameVersion().name);
    // Set before setWebId(), whose changed() signal then announces the name, the ready flag and
    // the WebID together.
    _ready = true;
    setWebId(pod::loggedInWebId().value_or(QString()));
}

void InitialSetupScreenBody::setWebId(const QString& webId)
{
    _webId = webId;
    Q_EMIT changed();
}

QString InitialSetupScreenBody::serverName() const
{
    if (_webId.isEmpty())
        return {};
    const QUrl url(_webId, QUrl::StrictMode);
    // Text that is no absolute URL, such as "not a web id", gives an empty name, and introText()
    // then leaves out the server phrase.
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    // The port is not part of the host: localhost:3000 gives "localhost".
    return url.host();
}

QString InitialSetupScreenBody::badgeIcon() const
{
    return _updateMode ? QStringLiteral("update") : QStringLiteral("playlist_add");
}

QString InitialSetupScreenBody::wizardTitle() const
{
    return _updateMode ? QStringLiteral("Personal Online Datastore Update Wizard")
                       : QStringLiteral("Personal Online Datastore Setup Wizard");
}

QString InitialSetupScreenBody::introText() const
{
    if (_updateMode) {
        return QStringLiteral("The ") + _appName
            + QStringLiteral(" app data stored in your Pod needs to be updated to support new features. Please "
                             "provide your existing security key to authorise the update. None of your existing "
                             "files will be lost — the update only adds newly required folders and files.");
    }
    const QString server = serverName();
    return QStringLiteral("This is the first time you are using ") + _appName
        + QStringLiteral(" to connect to your Personal Online Datastore (Pod)")
        + (server.trimmed().isEmpty() ? QString() : QStringLiteral(" on the Solid server ") + server)
        + QStringLiteral(". A security key is required to encrypt and protect your data stored by this app in your "
                         "Pod. Please remember this security key as it is required to access the data from your "
                         "Pod.");
}

QString InitialSetupScreenBody::submitTip() const
{
    return QStringLiteral("**Submit**\n\nClick here once you have provided your security key. This will record the key "
                          "and create the Pod folder for ")
        + _appName + QStringLiteral(".");
}

QString InitialSetupScreenBody::resourcesTip() const
{
    return QStringLiteral("**Resources**\n\nClick here to list all of the ") + _appName
        + QStringLiteral(" resources that will be created to initialise your Pod.");
}

QString InitialSetupScreenBody::logoutTip() const
{
    return QStringLiteral("**Logout**\n\nClick here to logout from your connection to your Pod on the Solid server. "
                          "Next time you start ")
        + _appName + QStringLiteral(" you will need to log into the server again.");
}

void InitialSetupScreenBody::setBusy(bool busy)
{
    // Keeps busyChanged to real changes, so one submission emits it twice: on and off.
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT busyChanged();
}

void InitialSetupScreenBody::back()
{
    SolidAppFlow::instance().showLogin();
}

void InitialSetupScreenBody::showResources(QQuickItem* context)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("basePath"), _listing.basePath);
    properties.insert(QStringLiteral("paths"), _listing.relativePaths);
    showDialog(context, QStringLiteral("ResourcesDialog"), properties);
}

void InitialSetupScreenBody::logout(QQuickItem* context)
{
    runLogout(context);
}

QCoro::Task<void> InitialSetupScreenBody::runLogout(QPointer<QQuickItem> context)
{
    // The logout dialog goes back to the login screen once logged out.
    const std::function<void()> resetKeyStatus = [] { SecurityKeyNotifier::instance().reset(); };
    // resetKeyStatus is a named local so that it lives in the coroutine frame until the popup has
    // finished.
    co_await logoutPopup(context, resetKeyStatus);
}

QCoro::Task<bool> InitialSetupScreenBody::resCreateFormSubmission()
{
    // _busy is tested first, so a second submit during a running one returns without touching the
    // form's errors.
    if (_busy || !_form || !_form->validate())
        co_return false;
    // The screen may be destroyed during the awaits below. Until self is checked, the code works
    // on locals: the key is copied, since the form can be replaced, and the mode is kept in
    // firstSetup.
    QPointer<InitialSetupScreenBody> self(this);
    const QString key = _form->key();
    setBusy(true);
    const bool firstSetup = !_updateMode;
    std::optional<QString> failure;
    bool setUpElsewhere = false;
    try {
        // Asked again rather than taken from the login's findings: an earlier attempt that failed
        // part way may have made some of it already.
        const pod::StructureTestResult missing
            = co_await pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles());
        // Nothing is missing, for instance because the pod was set up while this screen was open:
        // no resources are created, the key is set and the structure marked as initialised.
        if (missing.complete) {
            co_await pod::KeyManager::setSecurityKey(key);
            co_await pod::markPodStructureInitialised();
        } else {
            co_await pod::initPod(key, missing.folders, missing.files);
        }
    } catch (const pod::PodSetUpElsewhereException&) {
        setUpElsewhere = true;
    } catch (const pod::SecurityKeyVerificationException& error) {
        failure = QString::fromUtf8(error.what());
        // On a first setup the pod had no keys when the screen opened: somebody set it up since.
        setUpElsewhere = firstSetup;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // Replaces the verification text after a first setup. When verification fails in update mode,
    // the flag stays false and the error's own text is shown.
    if (setUpElsewhere)
        failure = pod::kSetUpElsewhereMessage;
    // Logged before the check of self, so a failure leaves a trace even when the screen is gone.
    if (failure)
        qWarning().noquote() << QStringLiteral("Error initialising Pod: ") + *failure;
    if (!self)
        co_return false;
    // Needed on failure too, or the _busy test at the top would refuse the next attempt.
    setBusy(false);
    if (setUpElsewhere) {
        // From now on the screen asks, once, for the key the pod was set up with.
        QVariantMap info = _setupInfo;
        info.insert(QStringLiteral("updateMode"), true);
        // Coming from a first setup, this builds a new form with one field, so the rejected key is
        // dropped.
        setSetupInfo(info);
    }
    if (failure) {
        SolidMessages::instance().show(
            QStringLiteral("Setup failed: ") + *failure, kFailureMs, SolidMessages::Tone::error);
        co_return false;
    }
    // Updated first, so the key already counts as saved when the app's screen comes up.
    SecurityKeyNotifier::instance().updateStatus(true);
    SolidAppFlow::instance().showApp();
    co_return true;
}

} // namespace tessary::ui
