// tessary-cli pod rm|permissions: deleting a resource with its grants, and listing the grants.
#include "cli/pod_permission_commands.h"

#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/resources/app_resources.h"
#include "pod/sharing/permissions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace tessary::cli {
namespace {

// QJsonDocument takes an array or an object at the top level, not a bare value. The value is
// therefore wrapped in an array and the outer brackets are cut off: the string Bob becomes
// ["Bob"], then "Bob".
QByteArray jsonText(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// {"RECIPIENT":{"type":…,"modes":[…]}}, the type before the modes.
QByteArray permissionsJson(const pod::PermissionMap& permissions)
{
    QByteArray out = "{";
    bool first = true;
    for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) {
        const std::optional<pod::RecipientType> type = pod::recipientTypeOf(*it);
        if (!type)
            continue;
        QJsonArray modes;
        for (const QString& mode : it->permissions)
            modes.append(mode.toLower());
        if (!first)
            out += ',';
        first = false;
        out += jsonText(it.key()) + ":{\"type\":" + jsonText(pod::recipientTypeName(*type))
            + ",\"modes\":" + QJsonDocument(modes).toJson(QJsonDocument::Compact) + "}";
    }
    return out + "}\n";
}

} // namespace

int podRemoveCommand(const QStringList& args)
{
    // A name starting with "--" is refused, so a mistyped option is not taken for a resource to
    // delete.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usageError("pod");
    const QString name = args.first();
    return runPodCommand([&] {
        const QString url = pod::filenameToResourceUrl(name, true, false);
        platform::runSync(pod::deleteFile(url));
        return kExitOk;
    });
}

int podPermissionsCommand(const QStringList& args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usageError("pod");
    const QString name = args.first();
    return runPodCommand([&] {
        const pod::PermissionMap permissions = platform::runSync(pod::readPermission(name));
        // Recipients appear in the map's own order, and an empty map prints as {}.
        writeOut(permissionsJson(permissions));
        return kExitOk;
    });
}

} // namespace tessary::cli
