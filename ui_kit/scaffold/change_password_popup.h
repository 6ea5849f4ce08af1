#pragma once

#include "ui_kit/forms/security_key_ui.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <memory>
#include <optional>

namespace tessary::ui {

// Change the pod account's password on the logged-in user's server. True when it was changed;
// outcomes are told through SolidMessages. Raises NotLoggedInException without a login or when the
// WebID names no server.
QCoro::Task<bool> changePasswordPopup(QPointer<QQuickItem> context);

// The dialog's card for the account API of `server`; `changed` is set once the server took the
// new password.
std::unique_ptr<SecurityKeyUI> makeChangePasswordCard(QString webId, QString server, std::shared_ptr<bool> changed);

// The rule of one field ("account_email", "current_password", "new_password",
// "new_password_repeat") for `text`, given all the entered texts.
std::optional<QString> changePasswordFieldError(
    const QString& key, const QString& text, const SecurityKeyUI::Values& all);

} // namespace tessary::ui
