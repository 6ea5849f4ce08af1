/*
 * Lets a user enter, view, change and clear the security key of their pod, and keeps the shown
 * cached status in step. openSecurityKeyManager creates the manager object, starts its status
 * check and shows the dialog; the user's actions then run as coroutines on that object. Outcomes
 * that touch the key go to the shared SecurityKeyNotifier and, through report(), to the manager's
 * own flag and the caller's callback. The manager can be deleted while a coroutine is suspended,
 * so each task holds a QPointer to it and tests that before using members again.
 */
#include "ui_kit/security_key/security_key_manager.h"

#include "auth/session/auth_session.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/turtle_reader.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/keys/key_storage.h"
#include "pod/resources/app_resources.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/forms/security_key_dialog.h"
#include "ui_kit/forms/security_key_ui.h"
#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_notifier.h"

#include <QDebug>
#include <QJSEngine>
#include <QMap>

#include <exception>
#include <memory>
#include <optional>

namespace tessary::ui {
namespace {

// These keys tie the parts together: the card's fields, the rules and the submit step all look
// values up by them, so a changed key must change for all three.
const QString kCurrent = QStringLiteral("current_security_key");
const QString kNew = QStringLiteral("new_security_key");
const QString kRepeat = QStringLiteral("new_security_key_repeat");

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// Takes its arguments by value, so the coroutine frame owns them for as long as the dialog is
// open.
QCoro::Task<void> showError(QPointer<QQuickItem> context, QString title, QString text, bool dismissible = true)
{
    MessageDialogContent content;
    content.title = title;
    content.text = text;
    content.dismissible = dismissible;
    co_await showMessageDialog(context, content);
}

// Returns the message for one field, or nullopt when the text is acceptable. The other fields come
// from the map: with current "a", a new key "a" is identical, and with new "b", a repeat "c" does
// not match. An empty repeat passes against an empty new key, but the new key's own rule refuses
// that.
std::optional<QString> changeKeyFieldError(const QString& key, const QString& text, const SecurityKeyUI::Values& all)
{
    if (key == kCurrent && text.isEmpty())
        return QStringLiteral("Please enter the current security key.");
    if (key == kNew) {
        if (text.isEmpty())
            return QStringLiteral("Please enter the new security key.");
        if (text == all.value(kCurrent))
            return QStringLiteral("New security key is identical to current security key.");
    }
    if (key == kRepeat && text != all.value(kNew))
        return QStringLiteral("New security keys do not match.");
    return std::nullopt;
}

// Reports success through the shared flag, since the card may be gone by the time the change ends.
// Once the key manager has been called, the card closes on every outcome, a wrong current key
// included; only a broken field rule leaves it open.
QCoro::Task<void> submitKeyChange(
    QPointer<SecurityKeyUI> card, SecurityKeyUI::Values values, std::shared_ptr<bool> changed)
{
    // Checks all three rules again, so the change never starts on bad values, however the submit
    // was triggered.
    for (const QString& key : {kCurrent, kNew, kRepeat})
        if (changeKeyFieldError(key, values.value(key), values))
            co_return;
    SolidMessages& messages = SolidMessages::instance();
    try {
        // The flag is set only after this returns without throwing, so a failed change leaves it
        // false.
        co_await pod::KeyManager::changeSecurityKey(values.value(kCurrent), values.value(kNew));
        *changed = true;
        messages.show(QStringLiteral("Successfully changed the security key!"), 4000, SolidMessages::Tone::success);
    } catch (const pod::SecurityKeyVerificationException&) {
        messages.show(QStringLiteral("Incorrect current security key!"), 7000, SolidMessages::Tone::error);
    } catch (const std::exception& error) {
        messages.show(
            QStringLiteral("Failed to change security key! ") + errorText(error), 7000, SolidMessages::Tone::error);
    }
    if (card)
        card->close();
}

// Errors that only tell of the dialog itself going away are not reported a second time.
bool isQuietError(const QString& text)
{
    // Matches anywhere in the text and ignores case: "Dialog Dismissed" is quiet, "Connection
    // timed out" is not.
    for (const char* word : {"scaffold", "assertion", "cancel", "dismissed"})
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

const QString kProblemTitle = QStringLiteral("Security Key Not Checked");

} // namespace

// An empty error gives the fixed text alone; otherwise the error follows after a blank line.
QString keyCheckProblemText(const QString& error)
{
    QString text = QStringLiteral("Your security key could not be checked against your Pod, so nothing was changed. "
                                  "Please check your network connection and try again.");
    if (!error.isEmpty())
        text += QStringLiteral("\n\n") + error;
    return text;
}

// The caller keeps the other reference to the flag and reads it after the card is gone.
std::unique_ptr<SecurityKeyUI> makeChangeKeyCard(std::shared_ptr<bool> changed)
{
    SecurityKeyUI::Config config;
    config.webId = pod::loggedInWebId().value_or(QString());
    config.title = QStringLiteral("Change Security Key");
    config.message = QStringLiteral(
        "Please enter the current security key, the new security key, and repeat the new security key.");
    // Makes one validator per field. The key is captured by value because the validators live on
    // in the card after this function has returned.
    const auto rule = [](const QString& key) {
        return [key](const QString& text, const SecurityKeyUI::Values& all) {
            return changeKeyFieldError(key, text, all);
        };
    };
    config.fields.push_back({kCurrent, QStringLiteral("Current Security Key"), rule(kCurrent)});
    config.fields.push_back({kNew, QStringLiteral("New Security Key"), rule(kNew)});
    config.fields.push_back({kRepeat, QStringLiteral("Repeat New Security Key"), rule(kRepeat)});
    auto card = std::make_unique<SecurityKeyUI>(std::move(config));
    // The handler is stored in the card yet its task may outlive it, so it holds a guarded pointer
    // that turns null instead of dangling.
    QPointer<SecurityKeyUI> guarded(card.get());
    card->setSubmitHandler(
        [guarded, changed](SecurityKeyUI::Values values) { return submitKeyChange(guarded, values, changed); });
    return card;
}

// Throws when nobody is logged in, so callers must be ready to catch. Returns false when the card
// was closed without a successful change.
QCoro::Task<bool> changeKeyPopup(QPointer<QQuickItem> context)
{
    const bool loggedIn = co_await auth::isUserLoggedIn();
    if (!loggedIn)
        throw pod::NotLoggedInException(QStringLiteral("User must be logged in to change security key."));
    // The card is moved into the dialog call below, so this flag is the only way its outcome comes
    // back.
    const auto changed = std::make_shared<bool>(false);
    std::unique_ptr<SecurityKeyUI> card = makeChangeKeyCard(changed);
    co_await showSecurityKeyCard(context, std::move(card));
    co_return *changed;
}

// Flattens the triples of all subjects into name and value rows for display. The name is what
// follows the first '#' of the predicate; predicates without a '#' or without values are left out.
QVariantList keyFileRows(const QString& turtle)
{
    const pod::TripleMap triples = pod::turtleToTripleMap(turtle);
    QStringList order;
    QMap<QString, QString> values;
    for (const pod::TripleMap::Subject& subject : triples.subjects()) {
        for (const pod::TripleMap::Predicate& predicate : subject.predicates) {
            const qsizetype hash = predicate.iri.indexOf(QLatin1Char('#'));
            if (hash < 0 || predicate.values.isEmpty())
                continue;
            const QString name = predicate.iri.mid(hash + 1);
            // QMap sorts by key, so the order of first appearance is kept in a separate list. A
            // repeated name keeps its place but takes the latest value: b=1, a=2, b=3 gives the
            // rows b=3, a=2.
            if (!values.contains(name))
                order.append(name);
            values.insert(name, predicate.values.last());
        }
    }
    QVariantList rows;
    for (const QString& name : order) {
        QVariantMap row;
        row.insert(QStringLiteral("name"), name);
        row.insert(QStringLiteral("value"), values.value(name));
        rows.append(row);
    }
    return rows;
}

SolidSecurityKeyManager::SolidSecurityKeyManager(
    QString title, QPointer<QQuickItem> context, StatusCallback onKeyStatusChanged, QObject* parent)
        : QObject(parent), _title(std::move(title)), _context(std::move(context)),
          _onKeyStatusChanged(std::move(onKeyStatusChanged))
{
}

// Signals only on a real change, so setting the same state twice is harmless.
void SolidSecurityKeyManager::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT changed();
}

// Sets the flag before the callback and the signal, so both find the new value. Unlike setBusy it
// does not compare with the old one: the callback runs on every report.
void SolidSecurityKeyManager::report(bool saved)
{
    _isKeyCached = saved;
    if (_onKeyStatusChanged)
        _onKeyStatusChanged(saved);
    Q_EMIT changed();
}

// Finds the initial status. A known "not saved" from the notifier is taken as it is; otherwise the
// key manager is asked. Each path that still has a manager ends with _ready set and changed()
// emitted.
QCoro::Task<void> SolidSecurityKeyManager::start()
{
    QPointer<SolidSecurityKeyManager> self(this);
    SecurityKeyNotifier& notifier = SecurityKeyNotifier::instance();
    _isKeyCached = notifier.isKeySaved();
    // A status never checked says nothing either way: check it as for a held key.
    if (!_isKeyCached && notifier.statusKnown()) {
        qInfo().noquote() << "Notifier indicates no cached key, skipping check";
        report(false);
    } else {
        // Two flags give three outcomes: saved, not saved, and not saved because the check could
        // not be made. Only the last one brings up the problem message.
        bool saved = false;
        bool unchecked = false;
        try {
            const bool found = co_await pod::KeyManager::hasSecurityKey();
            if (found) {
                qInfo().noquote() << "Security key status: Found cached key in local secure storage, verifying against "
                                     "Pod...";
                saved = co_await pod::KeyManager::hasSecurityKey();
                if (saved) {
                    qInfo().noquote() << "Security key status: Cached key verified successfully - Cached Locally";
                } else {
                    qInfo().noquote() << "Security key status: Cached key verification FAILED - local cache has been "
                                         "cleared automatically";
                }
            } else {
                qInfo().noquote() << "Security key status: No cached key found in local secure storage";
            }
            // A key that fails to verify is forgotten; one still stored was not checked at all
            // (the pod could not be reached).
            if (!saved) {
                const std::optional<QString> stored = co_await pod::KeyStorage::readSecurityKey();
                unchecked = stored.has_value();
            }
        } catch (const std::exception& error) {
            // An error says nothing about the key itself, so it counts as unchecked and not as a
            // missing key.
            qWarning().noquote() << QStringLiteral("Error checking security key status: ") + errorText(error);
            unchecked = true;
        }
        // Comes before the test of the manager, so the shared status is updated even if the
        // manager has gone away meanwhile.
        notifier.updateStatus(saved);
        if (!self)
            co_return;
        report(saved);
        if (unchecked) {
            // The problem text and the ready state are published before the message is awaited;
            // otherwise the manager would look unfinished until the user closed it.
            _lastProblem = keyCheckProblemText(QString());
            _ready = true;
            Q_EMIT changed();
            co_await showError(_context, kProblemTitle, _lastProblem);
            co_return;
        }
    }
    _ready = true;
    Q_EMIT changed();
}

// Asks for a key and passes it to cacheKey, which does the checking and storing.
QCoro::Task<void> SolidSecurityKeyManager::cacheTask()
{
    QPointer<SolidSecurityKeyManager> self(this);
    bool loggedIn = false;
    try {
        loggedIn = co_await auth::isUserLoggedIn();
    } catch (const std::exception& error) {
        // A login check that throws leaves loggedIn false, so the user is asked to log in just as
        // without a session.
        qWarning().noquote() << QStringLiteral("Failed to cache security key: ") + errorText(error);
    }
    if (!self)
        co_return;
    if (!loggedIn) {
        // Without a login there is no pod to check the key against: the user is asked to log in,
        // and the manager closes only when they choose to.
        // A named function: g++ 12 destroys a lambda temporary in a co_await twice.
        const std::function<void()> closeManager = [self] {
            if (self)
                self->close();
        };
        co_await showLoginRequiredAndHandle(_context, closeManager);
        co_return;
    }
    const QVariant answer = co_await showDialog(_context, QStringLiteral("CacheKeyDialog"), QVariantMap());
    if (!self)
        co_return;
    // A dialog closed without an answer and an empty entry both give an empty string here, and
    // both end the task with nothing changed.
    const QString key = answer.toString();
    if (key.isEmpty())
        co_return;
    co_await cacheKey(key);
}

// Returns true only if the key manager accepted the key. On success the manager closes; on failure
// it stays open for another try.
QCoro::Task<bool> SolidSecurityKeyManager::cacheKey(QString key)
{
    QPointer<SolidSecurityKeyManager> self(this);
    setBusy(true);
    // C++ allows no co_await inside a catch handler, so the handlers only record what went wrong
    // and the dialogs are awaited further down.
    std::optional<QString> failure;
    bool wrongKey = false;
    try {
        co_await pod::KeyManager::setSecurityKey(key);
    } catch (const pod::SecurityKeyVerificationException& error) {
        failure = errorText(error);
        wrongKey = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure) {
        qInfo().noquote() << "Security key verified and cached successfully";
        // Done outside the test of self: the key is stored whether or not the manager still
        // exists.
        SecurityKeyNotifier::instance().updateStatus(true);
        if (self) {
            self->setBusy(false);
            self->report(true);
            self->close();
        }
        qInfo().noquote() << "Security key status updated to: Cached Locally";
        co_return true;
    }
    qWarning().noquote() << QStringLiteral("Failed to cache security key: ") + *failure;
    if (!self)
        co_return false;
    setBusy(false);
    // Separates a check that could not be completed from a key that was refused, so a network
    // failure does not tell the user that their key is invalid.
    if (!wrongKey) {
        _lastProblem = keyCheckProblemText(*failure);
        co_await showError(_context, kProblemTitle, _lastProblem, false);
        co_return false;
    }
    co_await showError(_context, QStringLiteral("Invalid Security Key"),
        QStringLiteral("The security key you entered is invalid. Please check and try again."), false);
    co_return false;
}

// Reads the key file from the pod and shows its entries as rows. It changes neither the key nor
// the cached status.
QCoro::Task<void> SolidSecurityKeyManager::showKeyTask()
{
    QPointer<SolidSecurityKeyManager> self(this);
    // Context and title are copied up front because they are needed after the awaits, when the
    // members may no longer exist.
    const QPointer<QQuickItem> context = _context;
    const QString title = _title;
    setBusy(true);
    std::optional<QString> body;
    QString errorTitle;
    QString errorMessage;
    try {
        const bool loggedIn = co_await auth::isUserLoggedIn();
        if (!loggedIn) {
            errorTitle = QStringLiteral("Not Logged In");
            errorMessage = QStringLiteral("You must be logged in to view security keys.");
        } else {
            // The inner try gives a failed read its own message. Errors from the login check reach
            // the outer handler and are shown with their own text.
            bool readFailed = false;
            try {
                body = QString::fromUtf8(co_await pod::getResource(pod::getFileUrl(pod::getEncKeyPath())));
            } catch (const std::exception&) {
                readFailed = true;
            }
            if (readFailed) {
                errorTitle = QStringLiteral("Security Key File Not Found");
                errorMessage = QStringLiteral(
                    "The security key file could not be found on your Pod. Please contact your administrator.");
            } else if (body->trimmed().isEmpty()) {
                errorTitle = QStringLiteral("Empty Key File");
                errorMessage = QStringLiteral("The security key file exists but appears to be empty.");
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Exception reading security key: ") + errorText(error);
        errorTitle = QStringLiteral("Error Reading Key");
        errorMessage = errorText(error);
    }
    if (self)
        self->setBusy(false);
    // An empty title means success. Every path that leaves the body unset or blank sets a title,
    // so the body can be dereferenced below.
    if (!errorTitle.isEmpty()) {
        co_await showError(context, errorTitle, errorMessage);
        co_return;
    }
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("rows"), keyFileRows(*body));
    co_await showDialog(context, QStringLiteral("KeyFileDialog"), properties);
}

// Runs the change dialog, then reads the status anew instead of deriving it from the outcome, as a
// failed attempt may have altered what is cached.
QCoro::Task<void> SolidSecurityKeyManager::changeTask()
{
    QPointer<SolidSecurityKeyManager> self(this);
    const QPointer<QQuickItem> context = _context;
    bool changedKey = false;
    // Kept until the end, so the status is refreshed and reported before any error dialog holds up
    // the task.
    std::optional<QString> failure;
    try {
        changedKey = co_await changeKeyPopup(context);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // Whatever the outcome, the status is what the key manager now says.
    const bool saved = co_await SecurityKeyNotifier::instance().refreshStatus();
    if (self) {
        self->report(saved);
        // Closes only after a successful change; a cancelled or failed one leaves the manager open
        // for other actions.
        if (changedKey)
            self->close();
    }
    qInfo().noquote() << QStringLiteral("Security key changed, status remains: ")
            + (saved ? QStringLiteral("Cached Locally") : QStringLiteral("Not Cached"));
    if (failure && !isQuietError(*failure))
        co_await showError(
            context, QStringLiteral("Error"), QStringLiteral("Failed to change security key: ") + *failure);
}

// Only asks for confirmation; the clearing itself is in clearKey, which can also be called without
// the question.
QCoro::Task<void> SolidSecurityKeyManager::clearTask()
{
    QPointer<SolidSecurityKeyManager> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), QStringLiteral("Clear Cached Security Key"));
    properties.insert(QStringLiteral("text"),
        QStringLiteral("Are you sure you want to clear the locally cached security key?\n\nYou will need "
                       "to re-enter your security key to access encrypted data."));
    properties.insert(QStringLiteral("confirmLabel"), QStringLiteral("Clear"));
    properties.insert(QStringLiteral("destructive"), true);
    properties.insert(QStringLiteral("dismissible"), false);
    const QVariant answer = co_await showDialog(_context, QStringLiteral("ConfirmDialog"), properties);
    // A dialog that ends without an answer gives an invalid QVariant, which reads as false, so
    // nothing is cleared unless the user confirms.
    if (!self || !answer.toBool())
        co_return;
    co_await clearKey();
}

// Forgets the locally held key and returns whether that worked. The notifier and report() are told
// only on success, so after a failure the status shown stays as it was.
QCoro::Task<bool> SolidSecurityKeyManager::clearKey()
{
    QPointer<SolidSecurityKeyManager> self(this);
    const QPointer<QQuickItem> context = _context;
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await pod::KeyManager::forgetSecurityKey();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure) {
        qInfo().noquote() << "Local security key cache cleared successfully";
        SecurityKeyNotifier::instance().updateStatus(false);
        if (self) {
            // Busy is dropped and the status reported before the close, while the manager is
            // certain to be there.
            self->setBusy(false);
            self->report(false);
            self->close();
        }
        qInfo().noquote() << "Security key status updated to: Not Cached";
        co_return true;
    }
    qWarning().noquote() << QStringLiteral("Error clearing cache: ") + *failure;
    // The busy state ends before the message is awaited, so the manager is not held busy while the
    // user reads it.
    if (self)
        self->setBusy(false);
    co_await showError(
        context, QStringLiteral("Error"), QStringLiteral("Failed to clear cached security key: ") + *failure);
    co_return false;
}

// Owns the manager for the life of the dialog: creates it without a parent, waits until the dialog
// ends and then deletes it. The callback may run several times, once per report.
QCoro::Task<void> openSecurityKeyManager(
    QPointer<QQuickItem> context, QString title, std::function<void(bool saved)> onKeyStatusChanged)
{
    QPointer<SolidSecurityKeyManager> manager(
        new SolidSecurityKeyManager(title, context, std::move(onKeyStatusChanged)));
    // The object has no parent and is handed to QML, so C++ ownership is set explicitly to keep
    // the JavaScript garbage collector from deleting it.
    QJSEngine::setObjectOwnership(manager.data(), QJSEngine::CppOwnership);
    // Not awaited on purpose: the coroutine runs to its first suspension and goes on in the
    // background, so the dialog opens without waiting for the pod.
    manager->start();
    QVariantMap properties;
    properties.insert(QStringLiteral("manager"), QVariant::fromValue<QObject*>(manager.data()));
    co_await showDialog(context, QStringLiteral("SecurityKeyManagerDialog"), properties);
    // deleteLater leaves the deletion to the event loop, so calls into the manager that are still
    // on the stack can finish first. Tasks still suspended then find their QPointer null.
    if (manager)
        manager->deleteLater();
}

} // namespace tessary::ui
