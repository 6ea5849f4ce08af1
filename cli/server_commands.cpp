// tessary-cli server register|change-password: accounts on a Community Solid Server, no login needed.
#include "cli/cli_command.h"

#include "account_api/css_account.h"

#include "platform/run_sync.h"

namespace tessary::cli {
namespace {

constexpr const char* kUsage
    = "server register --server URL --email EMAIL [--pod NAME]     (password on stdin)\n"
      "server change-password --server URL --email EMAIL          (current and new password on stdin, one per line)";

// An empty string stands for an option that was not given. Only pod may still be empty once
// parse() has succeeded.
struct Options {
    QString server;
    QString email;
    QString pod;
};

// Walks the arguments in pairs of key and value, in any order, and a repeated key keeps its last
// value. allowPod is false for change-password, where --pod is then refused like an unknown key.
std::optional<Options> parse(const QStringList& args, bool allowPod)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        // A key without its value: with three arguments the second round has i = 2, and index 3
        // does not exist.
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--server"))
            o.server = value;
        else if (key == QLatin1String("--email"))
            o.email = value;
        else if (allowPod && key == QLatin1String("--pod"))
            o.pod = value;
        else
            return std::nullopt;
    }
    if (o.server.isEmpty() || o.email.isEmpty())
        return std::nullopt;
    return o;
}

// The error in words, never a password.
template <class F> int runGuarded(F&& body)
{
    try {
        // The body's own exit code is passed through; only an exception turns into a failure.
        return body();
    } catch (const std::exception& e) {
        return fail(errorText(e));
    }
}

int registerAccount(const QStringList& args)
{
    const auto o = parse(args, true);
    if (!o)
        return usageError("server");
    // Read only after the options have been accepted, so a usage error never waits for input.
    const QString password = readStdinLine();
    if (password.isEmpty())
        return fail(QStringLiteral("no password on stdin"));
    return runGuarded([&] {
        const auto podUrl = platform::runSync(pod::createCssAccount(o->email, password, o->pod, o->server));
        // The pod's URL goes alone to stdout and the sentence for people to stderr, so a script
        // can capture the URL. When no URL comes back, stdout stays empty.
        if (podUrl)
            writeOut(*podUrl + QLatin1Char('\n'));
        writeErr(QStringLiteral("Registered %1 on %2.\n").arg(o->email, o->server));
        return kExitOk;
    });
}

int changePassword(const QStringList& args)
{
    const auto o = parse(args, false);
    if (!o)
        return usageError("server");
    // The order of these two reads is the input format: current password on the first line, new
    // one on the second.
    const QString current = readStdinLine();
    const QString next = readStdinLine();
    if (current.isEmpty() || next.isEmpty())
        return fail(QStringLiteral("expected the current and the new password on stdin, one per line"));
    return runGuarded([&] {
        // The new password is passed ahead of the current one, the reverse of the stdin order.
        // Both are QStrings, so the compiler would not notice a swap.
        platform::runSync(pod::changeCssAccountPassword(o->email, next, current, o->server));
        writeErr(QStringLiteral("Password changed for %1.\n").arg(o->email));
        return kExitOk;
    });
}

int run(const QStringList& args)
{
    if (!args.isEmpty() && args[0] == QLatin1String("register"))
        return registerAccount(args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("change-password"))
        return changePassword(args.mid(1));
    return usageError("server");
}

const CommandRegistration registration({"server", kUsage, &run});

} // namespace
} // namespace tessary::cli
