// tessary-cli pod init|read|write|ls|status|rm|permissions|put-large|get-large|rm-large: the app's resources
// in the logged-in user's pod (rm and permissions in pod_permission_commands.cpp, the large-file ones in
// large_file_commands.cpp).
#include "cli/cli_command.h"
#include "cli/large_file_commands.h"
#include "cli/pod_cli_session.h"
#include "cli/pod_permission_commands.h"

#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace tessary::cli {
namespace {

constexpr const char* kUsage
    = "pod init                                   (security key on stdin)\n"
      "pod read NAME [--path-type data|app|pod|url]\n"
      "pod write NAME [--plain] [--overwrite] [--path-type data|app|pod|url]   (content on stdin)\n"
      "pod ls [PATH]\n"
      "pod status NAME [--path-type data|app|pod|url]\n"
      "pod rm NAME                                (revokes what was shared of it, then deletes it)\n"
      "pod permissions NAME                       (who holds which modes, as JSON)\n"
      "pod put-large LOCAL NAME [--plain]          (progress on stderr)\n"
      "pod get-large NAME [OUT]                   (the bytes to OUT, else stdout)\n"
      "pod rm-large NAME";

// Arguments shared by read, write and status. The defaults stand when no option is given: a path
// relative to the data folder, encrypted, without overwriting.
struct NameArgs {
    QString name;
    pod::PathType pathType = pod::PathType::relativeToData;
    bool plain = false;
    bool overwrite = false;
};

// Accepts options before or after the name and returns nullopt for anything it cannot place, which
// the callers turn into the usage text. With allowWriteFlags false, --plain and --overwrite count
// as unknown options.
std::optional<NameArgs> parseNameArgs(const QStringList& args, bool allowWriteFlags)
{
    NameArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // The option takes the next argument as its value by advancing the index. As the last
        // argument it has no value, fails this test and ends in the refusing branch because it
        // starts with "--". If it is repeated, the last value wins.
        if (arg == QLatin1String("--path-type") && i + 1 < args.size()) {
            const std::optional<pod::PathType> type = pod::pathTypeFromName(args[++i]);
            if (!type)
                return std::nullopt;
            parsed.pathType = *type;
        } else if (allowWriteFlags && arg == QLatin1String("--plain")) {
            parsed.plain = true;
        } else if (allowWriteFlags && arg == QLatin1String("--overwrite")) {
            parsed.overwrite = true;
        } else if (!arg.startsWith(QLatin1String("--")) && parsed.name.isEmpty()) {
            // Taken just while the name is still empty, so a second positional argument is
            // refused: "a.ttl b.ttl" fails at b.ttl.
            parsed.name = arg;
        } else {
            return std::nullopt;
        }
    }
    if (parsed.name.isEmpty())
        return std::nullopt;
    return parsed;
}

// Reads to the end of input with line breaks kept, then decodes the bytes as UTF-8. The
// stream-buffer iterators skip no whitespace, unlike formatted reading with >>.
QString readStdinAll()
{
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return QString::fromStdString(text);
}

int init()
{
    const QString securityKey = readStdinLine();
    if (securityKey.isEmpty())
        return fail(QStringLiteral("no security key on stdin"));
    return runPodCommand([&] {
        const pod::StructureTestResult missing
            = platform::runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
        if (missing.complete) {
            platform::runSync(pod::KeyManager::setSecurityKey(securityKey));
            platform::runSync(pod::markPodStructureInitialised());
            writeOut(QStringLiteral("nothing to create\n"));
            return kExitOk;
        }
        platform::runSync(pod::initPod(securityKey, missing.folders, missing.files));
        for (const QString& url : missing.folders + missing.files)
            writeOut(QStringLiteral("created ") + url + QLatin1Char('\n'));
        return kExitOk;
    });
}

int read(const QStringList& args)
{
    const std::optional<NameArgs> parsed = parseNameArgs(args, false);
    if (!parsed)
        return usageError("pod");
    return runPodCommand([&] {
        // The content is written as it was returned, with no line break added, so redirected
        // output gains nothing.
        writeOut(platform::runSync(pod::readPod(parsed->name, parsed->pathType)));
        return kExitOk;
    });
}

int write(const QStringList& args)
{
    const std::optional<NameArgs> parsed = parseNameArgs(args, true);
    if (!parsed)
        return usageError("pod");
    // Read after the arguments are checked, so a usage mistake does not first wait for stdin to
    // end.
    const QString content = readStdinAll();
    return runPodCommand([&] {
        pod::WriteOptions options;
        // Encryption is the default, and --plain is what turns it off.
        options.encrypted = !parsed->plain;
        options.overwrite = parsed->overwrite;
        options.pathType = parsed->pathType;
        platform::runSync(pod::writePod(parsed->name, content, options));
        return kExitOk;
    });
}

int list(const QStringList& args)
{
    if (args.size() > 1)
        return usageError("pod");
    return runPodCommand([&] {
        const QString folder = args.isEmpty() ? pod::getDataDirPath() : args.first();
        const pod::ContainerListing listing = platform::runSync(pod::getResourcesInContainer(pod::getDirUrl(folder)));
        const QJsonObject json{{QStringLiteral("files"), QJsonArray::fromStringList(listing.files)},
            {QStringLiteral("subDirs"), QJsonArray::fromStringList(listing.subDirs)}};
        writeOut(QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n');
        return kExitOk;
    });
}

int status(const QStringList& args)
{
    const std::optional<NameArgs> parsed = parseNameArgs(args, false);
    if (!parsed)
        return usageError("pod");
    return runPodCommand([&] {
        const QString url = pod::generateResourceUrlFromPath(parsed->pathType, parsed->name);
        const pod::ResourceStatus probed = platform::runSync(pod::checkResourceStatus(url, true, true));
        // The probe's result is tried first. The resource itself is fetched just when the probe
        // gives no answer, and its content then decides the status, which saves a download in the
        // other cases.
        std::optional<pod::EncryptionStatus> result = pod::encryptionStatusFromProbe(probed, url);
        if (!result)
            result = pod::encryptionStatusFromContent(QString::fromUtf8(platform::runSync(pod::getResource(url))), url);
        writeOut(pod::encryptionStatusName(*result) + QLatin1Char('\n'));
        return kExitOk;
    });
}

int podCommand(const QStringList& args)
{
    if (args.isEmpty())
        return usageError("pod");
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    // "init" followed by extra arguments fails this test, matches no later branch and reaches the
    // usage error at the end. The other subcommands receive their remaining arguments and check
    // them themselves.
    if (sub == QLatin1String("init") && rest.isEmpty())
        return init();
    if (sub == QLatin1String("read"))
        return read(rest);
    if (sub == QLatin1String("write"))
        return write(rest);
    if (sub == QLatin1String("ls"))
        return list(rest);
    if (sub == QLatin1String("status"))
        return status(rest);
    if (sub == QLatin1String("rm"))
        return podRemoveCommand(rest);
    if (sub == QLatin1String("permissions"))
        return podPermissionsCommand(rest);
    if (sub == QLatin1String("put-large"))
        return putLarge(rest);
    if (sub == QLatin1String("get-large"))
        return getLarge(rest);
    if (sub == QLatin1String("rm-large"))
        return rmLarge(rest);
    return usageError("pod");
}

const CommandRegistration registration{{"pod", kUsage, &podCommand}};

} // namespace
} // namespace tessary::cli
