#pragma once

#include "ui_kit/forms/security_key_ui.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace tessary::ui {

// Shows `card` in the kit's card dialog over the window of `context`; completes when it closes.
QCoro::Task<void> showSecurityKeyCard(QPointer<QQuickItem> context, std::unique_ptr<SecurityKeyUI> card);

} // namespace tessary::ui
