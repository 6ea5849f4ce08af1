/*
 * Runs the "Create Account" card, from its field rules to the result message. createAccountPopup
 * makes a shared `created` flag, shows the card built by makeCreateAccountCard and returns the
 * flag once showSecurityKeyCard completes. The card's submit handler starts submitRegistration,
 * which checks the values, asks the server for the account and sets the flag on success.
 * registerFieldError serves both the fields and the submission, so the two apply the same rules.
 */
#include "ui_kit/forms/create_account_popup.h"

#include "account_api/css_account.h"
#include "pod/resources/app_resources.h"
#include "ui_kit/forms/security_key_dialog.h"
#include "ui_kit/navigation/solid_messages.h"

#include <QDebug>
#include <QRegularExpression>

#include <exception>

namespace tessary::ui {
namespace {

// These keys link the card's fields, the rules in registerFieldError and the submitted values, so
// all three must use the same ones.
const QString kEmail = QStringLiteral("account_email");
const QString kPassword = QStringLiteral("new_password");
const QString kRepeat = QStringLiteral("new_password_repeat");
const QString kPodName = QStringLiteral("pod_name");

constexpr int kSuccessMs = 6000;
constexpr int kFailureMs = 7000;

QCoro::Task<void> submitRegistration(
    QPointer<SecurityKeyUI> card, QString server, SecurityKeyUI::Values values, std::shared_ptr<bool> created)
{
    // All four fields are checked again before anything is sent. A failing one ends the submission
    // without a message and leaves the card open.
    for (const QString& key : {kEmail, kPassword, kRepeat, kPodName})
        if (registerFieldError(key, values.value(key), values))
            co_return;
    SolidMessages& messages = SolidMessages::instance();
    bool closeCard = true;
    try {
        const std::optional<QString> podUrl = co_await pod::createCssAccount(
            values.value(kEmail), values.value(kPassword), values.value(kPodName), server);
        *created = true;
        // The account can exist without a Pod URL; that is still a success, only with a different
        // message.
        if (podUrl) {
            messages.show(QStringLiteral("Account and Pod created successfully!\nPod URL: ") + *podUrl, kSuccessMs,
                SolidMessages::Tone::success);
        } else {
            messages.show(QStringLiteral("Account created successfully! You can now log in."), kSuccessMs,
                SolidMessages::Tone::success);
        }
    } catch (const pod::CssEmailAlreadyRegisteredException&) {
        // The user may correct the address in the dialog that is still open.
        closeCard = false;
        messages.show(QStringLiteral("An account with that email already exists on this server."), kFailureMs,
            SolidMessages::Tone::error);
    } catch (const pod::CssAccountApiNotSupportedException&) {
        // `closeCard` stays true here, since correcting the fields would not make the server
        // support account creation.
        messages.show(QStringLiteral("This Solid server does not support account creation from within an app."),
            kFailureMs, SolidMessages::Tone::error);
    } catch (const std::exception& error) {
        messages.show(QStringLiteral("Failed to create the account! ") + QString::fromUtf8(error.what()), kFailureMs,
            SolidMessages::Tone::error);
    }
    // The card may have been destroyed while the server was answering, which the QPointer shows as
    // null.
    if (closeCard && card)
        card->close();
}

} // namespace

// Returns the first rule the field breaks, or nothing when it passes; a key outside the four
// passes too. `all` lets one field be compared with another.
std::optional<QString> registerFieldError(const QString& key, const QString& text, const SecurityKeyUI::Values& all)
{
    if (key == kEmail) {
        if (text.isEmpty())
            return QStringLiteral("Please enter an email address.");
        // Only the presence of "@" is tested, so "a@" passes here and the rest is left to the
        // server.
        if (!text.contains(QLatin1Char('@')))
            return QStringLiteral("Please enter a valid email address.");
    } else if (key == kPassword) {
        if (text.isEmpty())
            return QStringLiteral("Please enter a password.");
        // Seven characters are refused and eight pass. QString counts UTF-16 units, so a character
        // outside the basic plane, such as an emoji, counts as two.
        if (text.size() < 8)
            return QStringLiteral("Password must be at least 8 characters.");
    } else if (key == kRepeat) {
        // Two empty passwords match here; the rule for the password field is the one that reports
        // them.
        if (text != all.value(kPassword))
            return QStringLiteral("Passwords do not match.");
    } else if (key == kPodName) {
        // Static, so the pattern is built once for all calls. "my-pod.1" matches, while "my pod"
        // fails on its space.
        static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9._~-]+$"));
        if (text.isEmpty())
            return QStringLiteral("Please enter a Pod name.");
        if (!allowed.match(text).hasMatch())
            return QStringLiteral("Pod name may only contain letters, digits, hyphens, underscores, tildes, and dots.");
    }
    return std::nullopt;
}

std::unique_ptr<SecurityKeyUI> makeCreateAccountCard(QString server, std::shared_ptr<bool> created)
{
    SecurityKeyUI::Config config;
    config.webId = pod::loggedInWebId().value_or(QString());
    config.title = QStringLiteral("Create Account");
    config.message = QStringLiteral("Create a new account on ") + server
        + QStringLiteral(".\nEnter an email address, a password, and the name for your new Pod.");
    // Makes the rule for one field. The inner lambda copies `key`, because it is kept in the
    // card's configuration and outlives this call.
    const auto rule = [](const QString& key) {
        return
            [key](const QString& text, const SecurityKeyUI::Values& all) { return registerFieldError(key, text, all); };
    };
    config.fields.push_back({kEmail, QStringLiteral("Email Address"), rule(kEmail)});
    config.fields.push_back({kPassword, QStringLiteral("Password"), rule(kPassword)});
    config.fields.push_back({kRepeat, QStringLiteral("Repeat Password"), rule(kRepeat)});
    config.fields.push_back({kPodName, QStringLiteral("Pod Name"), rule(kPodName)});
    config.clearFields = {kEmail, kPodName};
    auto card = std::make_unique<SecurityKeyUI>(std::move(config));
    // The handler is stored in the card itself, so it holds a guarded pointer rather than owning
    // the card. `server` and `created` are copied into it and stay valid after this function
    // returns.
    QPointer<SecurityKeyUI> guarded(card.get());
    card->setSubmitHandler([guarded, server, created](SecurityKeyUI::Values values) {
        return submitRegistration(guarded, server, values, created);
    });
    return card;
}

QCoro::Task<bool> createAccountPopup(QPointer<QQuickItem> context, QString server)
{
    // Shared rather than local, because the submission is a coroutine of its own and may hold the
    // flag for longer than this one runs.
    const auto created = std::make_shared<bool>(false);
    std::unique_ptr<SecurityKeyUI> card = makeCreateAccountCard(server, created);
    co_await showSecurityKeyCard(context, std::move(card));
    co_return *created;
}

} // namespace tessary::ui
