/*
 * Handles the case where snap confinement blocks the keyring. snapKeyringNotice recognises the
 * error and builds the text with the command to run, showSnapKeyringDialog passes that text to a
 * dialog, and SecureStorageCommand copies the command and shows a brief confirmation.
 */
#include "ui_kit/login/secure_storage_notice.h"

#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "ui_kit/elements/dialogs.h"

#include <QVariantMap>

namespace tessary::ui {

std::optional<SnapKeyringNotice> snapKeyringNotice(const QString& error, const QString& snapName)
{
    // Both names must appear in the error, in exactly this case. Either one alone could come from
    // a different keyring problem, which the command would not solve.
    if (snapName.isEmpty() || !error.contains(QLatin1String("AppArmor"))
        || !error.contains(QLatin1String("org.freedesktop.Secret.Service")))
        return std::nullopt;
    SnapKeyringNotice notice;
    notice.intro = QStringLiteral("This app is installed as a snap, and snap confinement is blocking access to your "
                                  "keyring, where the login credentials are kept.\n\nAllow it once, from a terminal:");
    // For a snap named demo this gives "sudo snap connect demo:password-manager-service".
    notice.command = QStringLiteral("sudo snap connect %1:password-manager-service").arg(snapName);
    notice.outro = QStringLiteral("Then start %1 again.\n\nThis is needed because the snap store does not grant "
                                  "keyring access automatically.")
                       .arg(snapName);
    return notice;
}

SecureStorageCommand::SecureStorageCommand(QObject* parent) : QObject(parent)
{
    _noticeTimer.setSingleShot(true);
    _noticeTimer.setInterval(noticeMs);
    // Clearing goes through setNotice, so bindings to the notice are told when it disappears.
    connect(&_noticeTimer, &QTimer::timeout, this, [this] { setNotice(QString()); });
}

QString SecureStorageCommand::copyTip()
{
    return QStringLiteral("**Copy**\n\nCopy the command to the clipboard, to paste into a terminal.");
}

void SecureStorageCommand::copy()
{
    if (platform::PlatformServices::has<platform::Clipboard>())
        platform::PlatformServices::get<platform::Clipboard>()->setText(_command);
    setNotice(QStringLiteral("Command copied."));
    // Starting a running timer begins it anew, so a second copy keeps the notice for a full 4
    // seconds from that moment.
    _noticeTimer.start();
}

void SecureStorageCommand::setNotice(const QString& notice)
{
    if (notice == _notice)
        return;
    _notice = notice;
    Q_EMIT noticeChanged();
}

QCoro::Task<void> showSnapKeyringDialog(QPointer<QQuickItem> context, SnapKeyringNotice notice)
{
    // The dialog receives these by name, so the keys must match the properties of
    // SnapKeyringDialog.
    QVariantMap properties;
    properties.insert(QStringLiteral("intro"), notice.intro);
    properties.insert(QStringLiteral("command"), notice.command);
    properties.insert(QStringLiteral("outro"), notice.outro);
    co_await showDialog(context, QStringLiteral("SnapKeyringDialog"), properties);
}

} // namespace tessary::ui
