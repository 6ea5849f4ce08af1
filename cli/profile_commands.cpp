// tessary-cli profile show|set: the display name and picture kept in the pod, as the app keeps them.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "ui_kit/profile/solid_profile_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace tessary::cli {
namespace {

// One entry for each subcommand, split by a newline; profileCommand matches the same two words,
// show and set.
constexpr const char* kUsage = "profile show\n"
                               "profile set --name NAME [--picture FILE.png] [--public|--private]";

// 2 * 1024 * 1024 bytes. The check in set uses a strict greater-than, so a file of exactly 2097152
// bytes is accepted.
constexpr qint64 kMaxPictureBytes = 2097152;

// Borrows Qt's JSON escaping by writing a one-element array and cutting off its brackets: a"b is
// written as ["a\"b"], and dropping the first and last byte leaves "a\"b" with its quotes. Compact
// matters, because the indented form puts line breaks inside the brackets.
QString jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

int show(const QStringList& args)
{
    if (!args.isEmpty())
        return usageError("profile");
    return runPodCommand([&] {
        ui::SolidProfileService& service = ui::SolidProfileService::instance();
        // The load has to finish before the notifier is read, since the values printed below come
        // from it.
        if (!platform::runSync(service.loadProfile()))
            return fail(QStringLiteral("the profile could not be read from the pod"));
        const ui::SolidProfileNotifier& profile = service.notifier();
        // A profile without a name prints a bare null, which a reader can tell apart from the
        // quoted empty string.
        const QString name = profile.hasDisplayName() ? jsonString(profile.displayName()) : QStringLiteral("null");
        // One arg call with three strings fills the places in a single pass, so a name that itself
        // contains %2 is printed as it is. Chained calls would substitute inside the name.
        writeOut(QStringLiteral("{\"name\": %1, \"public\": %2, \"hasPicture\": %3}\n")
                     .arg(name, boolText(profile.isPublic()), boolText(profile.hasAvatar())));
        return kExitOk;
    });
}

// An empty optional means the option was not given; parseSet hands out a SetArgs only when name is
// set.
struct SetArgs {
    std::optional<QString> name;
    std::optional<QString> picture;
    std::optional<ui::SolidProfilePrivacy> privacy;
};

// Returns nullopt for an unknown word, an option without its value, a repeated option or a missing
// --name.
std::optional<SetArgs> parseSet(const QStringList& args)
{
    SetArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--name") && hasValue && !parsed.name) {
            // The value is taken whatever it looks like, so in "--name --public" the name becomes
            // "--public" and privacy stays unset.
            parsed.name = args[++i];
        } else if (arg == QLatin1String("--picture") && hasValue && !parsed.picture) {
            parsed.picture = args[++i];
        } else if ((arg == QLatin1String("--public") || arg == QLatin1String("--private")) && !parsed.privacy) {
            parsed.privacy = arg == QLatin1String("--public") ? ui::SolidProfilePrivacy::public_
                                                              : ui::SolidProfilePrivacy::private_;
        } else {
            return std::nullopt;
        }
    }
    if (!parsed.name)
        return std::nullopt;
    return parsed;
}

// The arguments and the picture file are checked before runPodCommand, so a mistake in either ends
// the command before the pod is asked for anything.
int set(const QStringList& args)
{
    const std::optional<SetArgs> parsed = parseSet(args);
    if (!parsed)
        return usageError("profile");
    QByteArray png;
    if (parsed->picture) {
        // The result is a variant holding either the error text or the file's bytes, so the error
        // has to be ruled out before std::get.
        const auto read = readInputFile(*parsed->picture);
        if (const QString* error = std::get_if<QString>(&read))
            return fail(*error);
        png = std::get<QByteArray>(read);
        // Compares the eight-byte PNG signature, so the file's content decides and not its
        // extension.
        if (!png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
            return fail(*parsed->picture + QStringLiteral(" is not a PNG picture"));
        if (png.size() > kMaxPictureBytes)
            return fail(QStringLiteral("Image must be smaller than 2 MB"));
    }
    return runPodCommand([&] {
        ui::SolidProfileService& service = ui::SolidProfileService::instance();
        // What the pod holds first, so only what changes is written, in the form it is kept in.
        if (!platform::runSync(service.loadProfile()))
            return fail(QStringLiteral("the profile could not be read from the pod"));
        // Privacy goes first, so the picture and the name are saved with the new setting already
        // applied.
        if (parsed->privacy)
            platform::runSync(service.setPrivacy(*parsed->privacy));
        if (parsed->picture)
            platform::runSync(service.saveAvatar(png));
        // Trimmed before the comparison: "  Ann " against a stored "Ann" counts as unchanged and
        // causes no write.
        const QString name = parsed->name->trimmed();
        if (name != service.notifier().displayName())
            platform::runSync(service.saveDisplayName(name));
        return kExitOk;
    });
}

int profileCommand(const QStringList& args)
{
    // Needed before first(), which must not be called on an empty list.
    if (args.isEmpty())
        return usageError("profile");
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("show"))
        return show(rest);
    if (sub == QLatin1String("set"))
        return set(rest);
    return usageError("profile");
}

// Built during static initialization, so the command is registered before main runs.
const CommandRegistration registration{{"profile", kUsage, &profileCommand}};

} // namespace
} // namespace tessary::cli
