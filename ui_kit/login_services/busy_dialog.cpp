/*
 * Shows a modal wait message over a window and reports its cancellation to the caller. The C++
 * object is a child of the QML popup, so the two share one lifetime and deleting the popup ends
 * both. Signals from the popup come in through the private slots, while the link and its copied
 * state travel back as popup properties.
 */
#include "ui_kit/login_services/busy_dialog.h"

#include "platform/clipboard.h"
#include "platform/platform_services.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace tessary::ui {

SolidBusyDialog::SolidBusyDialog(QObject* popup, std::function<void()> onCancel)
        : QObject(popup), _popup(popup), _onCancel(std::move(onCancel))
{
    connect(popup, SIGNAL(cancelled()), this, SLOT(onCancelled()));
    connect(popup, SIGNAL(copyLinkRequested()), this, SLOT(onCopyLink()));
}

void SolidBusyDialog::offerLink(const QString& address)
{
    if (_popup)
        _popup->setProperty("link", address);
}

void SolidBusyDialog::onCopyLink()
{
    // The link is read back from the popup, so what is copied is what the popup holds now.
    if (!_popup || !platform::PlatformServices::has<platform::Clipboard>())
        return;
    platform::PlatformServices::get<platform::Clipboard>()->setText(_popup->property("link").toString());
    _popup->setProperty("linkCopied", true);
}

void SolidBusyDialog::onCancelled()
{
    // Copied first, so the callback stays valid while it runs even if this object goes.
    const auto onCancel = _onCancel;
    close();
    if (onCancel)
        onCancel();
}

QPointer<SolidBusyDialog> SolidBusyDialog::show(
    QPointer<QQuickItem> context, const QString& message, std::function<void()> onCancel)
{
    if (!context || !context->window() || !qmlEngine(context))
        return nullptr;
    QQmlComponent component(qmlEngine(context), QUrl(QStringLiteral("qrc:/Tessary/UiKit/qml/BusyDialog.qml")));
    QVariantMap properties;
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject*>(context->window()->contentItem()));
    properties.insert(QStringLiteral("message"), message);
    QObject* popup = component.createWithInitialProperties(properties, qmlContext(context));
    if (!popup) {
        qWarning().noquote() << "[SolidBusyDialog] error:" << component.errorString();
        return nullptr;
    }
    // The caller owns a created object; this parent makes the popup go with the window's content
    // item.
    popup->setParent(context->window()->contentItem());
    auto* dialog = new SolidBusyDialog(popup, std::move(onCancel));
    QMetaObject::invokeMethod(popup, "open");
    return dialog;
}

void SolidBusyDialog::close()
{
    if (_popup)
        _popup->deleteLater();
}

} // namespace tessary::ui
