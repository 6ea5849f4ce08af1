/*
 * Opens QML dialogs and lets C++ coroutines wait for their answers. showDialog does the work: it
 * creates the popup with a DialogReply as its `reply` property, opens it and suspends until that
 * reply emits `answered`. The other functions pack their arguments into a property map, await
 * showDialog and translate the QVariant that comes back. An invalid QVariant stands for no answer,
 * and each caller turns it into its harmless outcome.
 */
#include "ui_kit/elements/dialogs.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace tessary::ui {

// The parameters are taken by value because the coroutine's frame keeps them across the
// suspension, when a caller's references could already dangle.
QCoro::Task<QVariant> showDialog(QPointer<QQuickItem> context, QString dialog, QVariantMap properties)
{
    if (!context || !context->window()) {
        qWarning().noquote() << "[SolidDialogs] no window for" << dialog;
        co_return QVariant();
    }
    QQmlEngine* engine = qmlEngine(context);
    if (!engine) {
        qWarning().noquote() << "[SolidDialogs] no QML engine for" << dialog;
        co_return QVariant();
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Tessary/UiKit/qml/%1.qml").arg(dialog)));
    // Deleted later, not at once: the coroutine may resume from inside the reply's own `answered`
    // signal, and the sender must outlive that emission.
    std::unique_ptr<DialogReply, void (*)(DialogReply*)> reply(
        new DialogReply, [](DialogReply* r) { r->deleteLater(); });
    // Passed as initial properties, so that both are set before the dialog's creation completes.
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject*>(context->window()->contentItem()));
    properties.insert(QStringLiteral("reply"), QVariant::fromValue<QObject*>(reply.get()));
    QPointer<QObject> popup = component.createWithInitialProperties(properties, qmlContext(context));
    if (!popup) {
        qWarning().noquote() << "[SolidDialogs]" << dialog << "error:" << component.errorString();
        co_return QVariant();
    }
    // The window owns the dialog; when it goes first, the dialog answers nothing.
    popup->setParent(context->window()->contentItem());
    // Without this the wait would never end if the popup were destroyed unanswered. The reply is
    // also the connection's context, so the lambda cannot run after the reply is gone.
    QObject::connect(popup, &QObject::destroyed, reply.get(), [r = reply.get()] { r->answer(QVariant()); });
    QMetaObject::invokeMethod(popup, "open");
    const QVariant answer = co_await qCoro(reply.get(), &DialogReply::answered);
    // The popup may have gone during the wait. If it is still there, the `destroyed` connection is
    // cut first, so that deleting the popup does not answer a second time.
    if (popup) {
        QObject::disconnect(popup, nullptr, reply.get(), nullptr);
        popup->deleteLater();
    }
    co_return answer;
}

QCoro::Task<UnsavedChangesAction> showUnsavedChangesDialog(QPointer<QQuickItem> context)
{
    const QVariant answer = co_await showDialog(context, QStringLiteral("UnsavedChangesDialog"), QVariantMap());
    if (answer == QStringLiteral("save"))
        co_return UnsavedChangesAction::save;
    if (answer == QStringLiteral("discard"))
        co_return UnsavedChangesAction::discard;
    // Every other answer, an invalid one included, keeps the user editing, so a vanished window
    // never discards changes.
    co_return UnsavedChangesAction::keepEditing;
}

QCoro::Task<void> showMessageDialog(QPointer<QQuickItem> context, MessageDialogContent content)
{
    // Built apart from the co_await: g++ 12 cannot lower a braced list inside one.
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), content.title);
    properties.insert(QStringLiteral("text"), content.text);
    properties.insert(QStringLiteral("icon"), content.icon);
    properties.insert(QStringLiteral("iconRole"), content.iconRole);
    properties.insert(QStringLiteral("maxWidth"), content.maxWidth);
    properties.insert(QStringLiteral("dismissible"), content.dismissible);
    properties.insert(QStringLiteral("buttonLabel"), content.buttonLabel);
    properties.insert(QStringLiteral("details"), content.details);
    co_await showDialog(context, QStringLiteral("MessageDialog"), properties);
}

QCoro::Task<void> showErrorDialog(QPointer<QQuickItem> context, QString message)
{
    // The empty braces are `icon` and `iconRole`; the members after them keep their defaults, such
    // as the width of 560 and the "OK" label.
    MessageDialogContent content{QStringLiteral("Save failed"), message, {}, {}};
    co_await showMessageDialog(context, content);
}

QCoro::Task<bool> showConfirmDialog(
    QPointer<QQuickItem> context, QString title, QString text, QString confirmLabel, bool destructive)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("text"), text);
    properties.insert(QStringLiteral("confirmLabel"), confirmLabel);
    properties.insert(QStringLiteral("destructive"), destructive);
    const QVariant answer = co_await showDialog(context, QStringLiteral("ConfirmDialog"), properties);
    // An invalid QVariant converts to false, so a dialog that went away unanswered counts as not
    // confirmed.
    co_return answer.toBool();
}

} // namespace tessary::ui
