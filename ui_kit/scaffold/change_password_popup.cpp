/*
 * Lets a logged-in user change the account password through a card with four fields.
 * changePasswordPopup checks the login, derives the server from the WebID, builds the card and
 * waits until it is done. On submit, submitPasswordChange checks the entries again, calls the
 * account API and reports the outcome as a message. The outcome travels back to the popup in a
 * shared flag, which the submit step sets and the popup reads after the card.
 */
#include "ui_kit/scaffold/change_password_popup.h"

#include "account_api/css_account.h"
#include "auth/session/auth_session.h"
#include "pod/core/pod_exceptions.h"
#include "pod/resources/app_resources.h"
#include "ui_kit/forms/security_key_dialog.h"
#include "ui_kit/login_services/web_id_parts.h"
#include "ui_kit/navigation/solid_messages.h"

#include <exception>

namespace tessary::ui {
namespace {

// These keys tie the parts together: they name the card's fields, index the submitted values and
// select the rule in changePasswordFieldError, so all three must use the same text.
const QString kEmail = QStringLiteral("account_email");
const QString kCurrent = QStringLiteral("current_password");
const QString kNew = QStringLiteral("new_password");
const QString kRepeat = QStringLiteral("new_password_repeat");

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle. The card is held by a QPointer, which turns null if the card is
// destroyed during the request.
QCoro::Task<void> submitPasswordChange(
    QPointer<SecurityKeyUI> card, QString server, SecurityKeyUI::Values values, std::shared_ptr<bool> changed)
{
    // The first entry that breaks its rule ends the submit with no message, no request and the
    // flag unchanged.
    for (const QString& key : {kEmail, kCurrent, kNew, kRepeat})
        if (changePasswordFieldError(key, values.value(key), values))
            co_return;
    SolidMessages& messages = SolidMessages::instance();
    bool closeCard = false;
    const QString email = values.value(kEmail);
    const QString next = values.value(kNew);
    const QString current = values.value(kCurrent);
    try {
        // The new password is passed before the current one. Both are QStrings, so swapping them
        // would still compile.
        co_await pod::changeCssAccountPassword(email, next, current, server);
        *changed = true;
        // Set only after the server call returned without an exception. After a failure it stays
        // false, so the card remains open.
        closeCard = true;
        messages.show(QStringLiteral("Successfully changed the account password!"), 4000, SolidMessages::Tone::success);
    } catch (const pod::CssWrongCredentialsException&) {
        messages.show(QStringLiteral("Incorrect email or current password!"), 7000, SolidMessages::Tone::error);
    } catch (const pod::CssAccountApiNotSupportedException&) {
        messages.show(QStringLiteral("This Solid server does not support changing the password from within an app."),
            7000, SolidMessages::Tone::error);
    } catch (const std::exception& error) {
        messages.show(QStringLiteral("Failed to change the account password! ") + QString::fromUtf8(error.what()), 7000,
            SolidMessages::Tone::error);
    }
    // The card may have gone while the request was running, so the pointer is tested again before
    // use.
    if (closeCard && card)
        card->close();
}

} // namespace

// Gives the message to show, or nullopt when the text is acceptable or the key is not one of the
// four. The email test asks only for an "@", so "a@b" passes. An empty repeat matches an empty new
// password; the new password's own rule catches that case.
std::optional<QString> changePasswordFieldError(
    const QString& key, const QString& text, const SecurityKeyUI::Values& all)
{
    if (key == kEmail) {
        if (text.isEmpty())
            return QStringLiteral("Please enter your account email address.");
        if (!text.contains(QLatin1Char('@')))
            return QStringLiteral("Please enter a valid email address.");
    } else if (key == kCurrent) {
        if (text.isEmpty())
            return QStringLiteral("Please enter the current password.");
    } else if (key == kNew) {
        if (text.isEmpty())
            return QStringLiteral("Please enter the new password.");
        if (text == all.value(kCurrent))
            return QStringLiteral("New password is identical to current password.");
    } else if (key == kRepeat) {
        if (text != all.value(kNew))
            return QStringLiteral("New passwords do not match.");
    }
    return std::nullopt;
}

std::unique_ptr<SecurityKeyUI> makeChangePasswordCard(QString webId, QString server, std::shared_ptr<bool> changed)
{
    SecurityKeyUI::Config config;
    config.webId = webId;
    config.title = QStringLiteral("Change Pod Password");
    config.message = QStringLiteral("Please enter your account email address, the current password, the new password, "
                                    "and repeat the new password.");
    // Makes one validator per field. The key is captured by value because the validator is kept in
    // the config after this call.
    const auto rule = [](const QString& key) {
        return [key](const QString& text, const SecurityKeyUI::Values& all) {
            return changePasswordFieldError(key, text, all);
        };
    };
    config.fields.push_back({kEmail, QStringLiteral("Account Email Address"), rule(kEmail)});
    config.fields.push_back({kCurrent, QStringLiteral("Current Password"), rule(kCurrent)});
    config.fields.push_back({kNew, QStringLiteral("New Password"), rule(kNew)});
    config.fields.push_back({kRepeat, QStringLiteral("Repeat New Password"), rule(kRepeat)});
    config.clearFields = {kEmail};
    auto card = std::make_unique<SecurityKeyUI>(std::move(config));
    // The handler is stored in the card itself, so it holds a weak pointer rather than owning the
    // card.
    QPointer<SecurityKeyUI> guarded(card.get());
    card->setSubmitHandler([guarded, server, changed](SecurityKeyUI::Values values) {
        return submitPasswordChange(guarded, server, values, changed);
    });
    return card;
}

// A missing login and a WebID without a usable server both raise NotLoggedInException before any
// card is made.
QCoro::Task<bool> changePasswordPopup(QPointer<QQuickItem> context)
{
    const bool loggedIn = co_await auth::isUserLoggedIn();
    const std::optional<QString> webId = loggedIn ? pod::loggedInWebId() : std::nullopt;
    if (!webId)
        throw pod::NotLoggedInException(QStringLiteral("User must be logged in to change the account password."));
    const std::optional<WebIdParts> parts = WebIdParts::tryParse(*webId);
    const QString server = parts ? parts->serverUri() : QString();
    if (server.isEmpty())
        throw pod::NotLoggedInException(QStringLiteral("Cannot determine the server URL from the WebID."));
    // The flag is shared with the submit handler, so it stays valid even if a submit finishes
    // after this coroutine. It is still false if the card ends without a successful change.
    const auto changed = std::make_shared<bool>(false);
    std::unique_ptr<SecurityKeyUI> card = makeChangePasswordCard(*webId, server, changed);
    co_await showSecurityKeyCard(context, std::move(card));
    co_return *changed;
}

} // namespace tessary::ui
