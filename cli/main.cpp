#include "auth/utils/http.h"
#include "auth/utils/tls_trust.h"
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"
#include "pod/session/login_pod_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using namespace tessary::cli;

namespace {

int printUsage()
{
    std::vector<Command> sorted = commands();
    std::sort(sorted.begin(), sorted.end(),
        [](const Command& a, const Command& b) { return std::string_view(a.name) < std::string_view(b.name); });
    writeErr(QStringLiteral("usage:\n"));
    for (const Command& c : sorted)
        for (const QString& line : QString::fromUtf8(c.usage).split(QLatin1Char('\n'))) {
            // A line that starts with blanks goes on with the note of the line before it.
            const bool continued = line.startsWith(QLatin1Char(' '));
            writeErr((continued ? QStringLiteral("              ") : QStringLiteral("  tessary-cli ")) + line
                + QLatin1Char('\n'));
        }
    return kExitUsage;
}

// Without --verbose the libraries' notices (keychain, key manager, requests) stay out of the
// terminal: a command's own output and its "error: …" line are what the user reads.
void quietNotices(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

int run(const QStringList& args)
{
    // Every pod command works in this one session, on the login it restores; its end closes the
    // pod's HTTP client.
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup(QString::fromLatin1(tessary::cli::kAppFolder)));
    if (args.size() < 2)
        return printUsage();
    for (const Command& c : commands())
        if (args.at(1) == QLatin1String(c.name))
            return c.run(args.mid(2));
    return printUsage();
}

} // namespace

// Qt names each HTTP worker thread "QNetworkAccessManager thread" (cut to 15 characters by the system).
static bool httpThreadsRunning()
{
    std::error_code failed;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failed)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("QNetworkAccessM", 0) == 0)
            return true;
    }
    return false;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("tessary-cli %s\n", TESSARY_FULL_VERSION);
        return 0;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessary"));
    QCoreApplication::setOrganizationName(QStringLiteral("tessary"));
    try {
        tessary::auth::trustExtraCaCertificates();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }

    QStringList args = QCoreApplication::arguments();
    if (args.removeAll(QStringLiteral("--verbose")) == 0)
        qInstallMessageHandler(quietNotices);
    const int code = run(args);
    // The HTTP clients and their worker threads end before the application object does: a
    // request thread still at work (the abort of a request that just timed out) while the
    // application is torn down crashes the exit.
    // Requests still under way (a read begun beside the one that failed) are aborted as their
    // clients end; their coroutines finish and their managers go only once events are handled.
    // A worker thread whose manager just went may still be winding down: it is waited for, events
    // handled meanwhile, for a short while at most.
    QDeadlineTimer until(2000);
    for (int round = 0; round < 5 || (httpThreadsRunning() && !until.hasExpired()); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        tessary::auth::endAuthNetworks();
    }
    return code;
}
