/*
 * Decides after a login whether the user has to type the security key, and if so shows a card and
 * waits for it. getKeyFromUserIfRequired() tries the held key first, then looks for the key file
 * on the pod, and only then opens the card, which SecurityKeyPrompt publishes to the QML layer
 * through cardChanged(). Submitting runs submitPromptKey(), which closes the card once the key
 * manager has accepted the key. The result is read from the key manager at the end, so a cancelled
 * and an accepted prompt leave by the same path.
 */
#include "ui_kit/security_key/security_key_prompt.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/security_key/security_key_notifier.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <exception>
#include <memory>

namespace tessary::ui {
namespace {

// Names the field, its submitted value and its error mark, so all three have to use this one
// constant.
const QString kKeyField = QStringLiteral("security_key");

// The arguments are taken by value because the coroutine outlives the call that starts it. Only a
// failed verification is handled here; other exceptions pass on to whoever awaits the task.
QCoro::Task<void> submitPromptKey(QPointer<SecurityKeyUI> card, SecurityKeyUI::Values values)
{
    try {
        co_await pod::KeyManager::setSecurityKey(values.value(kKeyField));
    } catch (const pod::SecurityKeyVerificationException&) {
        // The card may have been destroyed while the key was being checked; the QPointer is null
        // then.
        if (card)
            card->markInvalid(kKeyField, QStringLiteral("Incorrect Security Key"));
        co_return;
    }
    qInfo().noquote() << "Security key saved";
    if (card)
        card->close();
}

// Cards go with deleteLater: the last signal they sent may still be on the stack.
struct LaterDeleter {
    // Needs no null check: unique_ptr calls its deleter only for a pointer that is not null.
    void operator()(QObject* object) const { object->deleteLater(); }
};
using CardPtr = std::unique_ptr<SecurityKeyUI, LaterDeleter>;

CardPtr makePromptCard()
{
    SecurityKeyUI::Config config;
    config.webId = pod::loggedInWebId().value_or(QString());
    config.title = QStringLiteral("Security Key");
    config.message = QStringLiteral("Please enter the security key you previously provided for securing your data.");
    SecurityKeyUI::Field field{kKeyField, QStringLiteral("Security Key"),
        [](const QString& text, const SecurityKeyUI::Values&) -> std::optional<QString> {
            // Only an empty text is refused here. Whether the key is right is found out on submit,
            // by setSecurityKey().
            if (text.isEmpty())
                return QStringLiteral("Please enter a key");
            return std::nullopt;
        }};
    config.fields.push_back(std::move(field));
    config.displayMode = SecurityKeyUI::DisplayMode::fullscreen;
    config.cancelPops = true;
    CardPtr card(new SecurityKeyUI(std::move(config)));
    // The handler is a plain lambda that passes its capture on by value. Were it a coroutine
    // itself, it would read `guarded` from the closure, which may be gone after a suspension.
    QPointer<SecurityKeyUI> guarded(card.get());
    // Set after construction: the handler needs the card's own address.
    card->setSubmitHandler([guarded](SecurityKeyUI::Values values) { return submitPromptKey(guarded, values); });
    return card;
}

// Whether the pod holds the key file; nothing when that could not be found out.
QCoro::Task<std::optional<bool>> keyFileExists()
{
    const QString url = pod::getFileUrl(pod::getEncKeyPath());
    try {
        const pod::ResourceStatus status = co_await pod::checkResourceStatus(url);
        // Only this definite status yields false, which leads to the "Pod Not Initialised" dialog.
        if (status == pod::ResourceStatus::notExist) {
            qInfo().noquote() << QStringLiteral("getKeyFromUserIfRequired: no keyset found on the server (") + url
                    + QStringLiteral(": ") + pod::resourceStatusName(status)
                    + QStringLiteral(") — skipping the security key prompt.");
            co_return false;
        }
        if (status == pod::ResourceStatus::exist)
            co_return true;
        // An unanswered check says nothing about the pod: ask for the key rather than call it
        // uninitialised.
        qWarning().noquote() << QStringLiteral("getKeyFromUserIfRequired: keyset check failed: ") + url
                + QStringLiteral(": ") + pod::resourceStatusName(status);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("getKeyFromUserIfRequired: keyset check failed: ")
                + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace

SecurityKeyPrompt& SecurityKeyPrompt::instance()
{
    static auto* prompt = new SecurityKeyPrompt; // lives as long as the process
    return *prompt;
}

SecurityKeyPrompt* SecurityKeyPrompt::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void SecurityKeyPrompt::attachLayer(QQuickItem* layer)
{
    _layer = layer;
    _hasLayer = true;
}

void SecurityKeyPrompt::detachLayer(QQuickItem* layer)
{
    // Only the current layer can detach itself. If B attaches before A detaches, the late call
    // from A leaves B in place.
    if (_layer == layer) {
        _layer = nullptr;
        _hasLayer = false;
    }
}

void SecurityKeyPrompt::setCard(SecurityKeyUI* card)
{
    if (_card == card)
        return;
    _card = card;
    Q_EMIT cardChanged();
}

QCoro::Task<void> SecurityKeyPrompt::showNotice(QString title, QString text)
{
    _lastNoticeTitle = title;
    _lastNoticeText = text;
    MessageDialogContent content;
    content.title = title;
    content.text = text;
    content.dismissible = false;
    co_await showMessageDialog(_layer, content);
}

QCoro::Task<bool> getKeyFromUserIfRequired()
{
    SecurityKeyNotifier& notifier = SecurityKeyNotifier::instance();
    const bool held = co_await pod::KeyManager::hasSecurityKey();
    if (held) {
        notifier.updateStatus(true);
        co_return true;
    }
    SecurityKeyPrompt& prompt = SecurityKeyPrompt::instance();
    const std::optional<bool> keysExist = co_await keyFileExists();
    // True only for a definite false: an empty optional does not equal false, so an unanswered
    // check goes on to the prompt.
    if (keysExist == false) {
        co_await prompt.showNotice(QStringLiteral("Pod Not Initialised"),
            QStringLiteral("Your Pod does not appear to be initialised for this app — its encryption keys were not "
                           "found on the server.\n\nPlease log out and log in again to run the setup and "
                           "re-initialise your Pod."));
        co_return false;
    }
    if (!prompt.hasLayer()) {
        qWarning().noquote() << "getKeyFromUserIfRequired: no prompt layer in the window";
        co_return false;
    }
    if (prompt.card()) {
        // A prompt is open already (a second caller): its answer is this one's too.
        QPointer<SecurityKeyUI> open(prompt.card());
        // The first caller's card is destroyed after its prompt has closed, so this wait ends for
        // a cancel as well as for an accepted key.
        co_await qCoro(open.data(), &QObject::destroyed);
    } else {
        const CardPtr card = makePromptCard();
        // No suspension lies between the test of prompt.card() and this line, so two callers
        // cannot both open a card.
        prompt.setCard(card.get());
        co_await qCoro(card.get(), &SecurityKeyUI::closeRequested);
        // Withdrawn while the card still exists: a QPointer that clears itself emits no
        // cardChanged(), and the layer would not hear of it.
        prompt.setCard(nullptr);
    }
    co_await notifier.refreshStatus();
    // Asked again rather than taken from refreshStatus(), which returns the stored value when
    // another check is running or the check fails.
    co_return co_await pod::KeyManager::hasSecurityKey();
}

} // namespace tessary::ui
