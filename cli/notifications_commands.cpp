// tessary-cli notifications: what paired users sent, after accepting their pending invites.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/sharing/notifications.h"

namespace tessary::cli {
namespace {

constexpr const char* kUsage = "notifications                              (the fetched notifications as a JSON list)";

int notificationsCommand(const QStringList& args)
{
    // The command takes no arguments; anything extra is a usage error, found before the login is
    // restored.
    if (!args.isEmpty())
        return usageError("notifications");
    return runPodCommand([&] {
        const QList<pod::PodNotification> notifications = platform::runSync(pod::fetchNotifications());
        // The list is joined by hand from the JSON of each notification. The comma goes before
        // every entry but the first, so an empty list prints as [] and two entries as [A,B].
        QByteArray out = "[";
        for (qsizetype i = 0; i < notifications.size(); ++i)
            out += (i ? "," : "") + notifications[i].toJson();
        writeOut(out + "]\n");
        return kExitOk;
    });
}

const CommandRegistration registration{{"notifications", kUsage, &notificationsCommand}};

} // namespace
} // namespace tessary::cli
