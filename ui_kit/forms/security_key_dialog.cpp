#include "ui_kit/forms/security_key_dialog.h"

#include "ui_kit/elements/dialogs.h"

#include <QJSEngine>

namespace tessary::ui {

QCoro::Task<void> showSecurityKeyCard(QPointer<QQuickItem> context, std::unique_ptr<SecurityKeyUI> owned)
{
    // Released with deleteLater: its last signal may still be on the stack when the dialog answers.
    QPointer<SecurityKeyUI> card(owned.release());
    QJSEngine::setObjectOwnership(card.data(), QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("card"), QVariant::fromValue<QObject*>(card.data()));
    co_await showDialog(context, QStringLiteral("SecurityKeyDialog"), properties);
    if (card)
        card->deleteLater();
}

} // namespace tessary::ui
