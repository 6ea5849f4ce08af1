#pragma once

#include "ui_kit/forms/security_key_ui.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <memory>
#include <optional>

namespace tessary::ui {

// The Register dialog: an e-mail and password account with a new pod on `server`. True when an
// account was created. Outcomes are told through SolidMessages.
QCoro::Task<bool> createAccountPopup(QPointer<QQuickItem> context, QString server);

// The dialog's card; `created` is set once the server made the account.
std::unique_ptr<SecurityKeyUI> makeCreateAccountCard(QString server, std::shared_ptr<bool> created);

// The rule of one Register field ("account_email", "new_password", "new_password_repeat",
// "pod_name") for `text`, given all the entered texts: the message, or nothing when it passes.
std::optional<QString> registerFieldError(const QString& key, const QString& text, const SecurityKeyUI::Values& all);

} // namespace tessary::ui
