#include "cli/large_file_commands.h"

#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/run_sync.h"
#include "pod/resources/large_files.h"

namespace tessary::cli {

int putLarge(const QStringList& args)
{
    QStringList positional = args;
    const bool plain = positional.removeAll(QStringLiteral("--plain")) > 0;
    if (positional.size() != 2 || positional[0].startsWith(QLatin1String("--"))
        || positional[1].startsWith(QLatin1String("--")))
        return usageError("pod");
    const QString local = positional[0];
    const QString name = positional[1];
    return runPodCommand([&] {
        const pod::LargeFileProgress progress = [](qint64 sent, qint64 total) {
            writeErr(QStringLiteral("%1 of %2 bytes stored\n").arg(sent).arg(total));
        };
        const pod::LargeFileWritten written = platform::runSync(pod::writeLargeFile(!plain, local, name, progress));
        writeOut(
            QStringLiteral("Stored %1 (%2 bytes in %3 chunks).\n").arg(name).arg(written.bytes).arg(written.chunks));
        return kExitOk;
    });
}

int getLarge(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2 || args[0].startsWith(QLatin1String("--")))
        return usageError("pod");
    const QString name = args[0];
    return runPodCommand([&] {
        if (args.size() == 2) {
            platform::runSync(pod::readLargeFileToFile(name, args[1]));
        } else {
            // Chunks go to stdout as they are delivered, and no status line is added, so
            // redirected output holds just the file's bytes.
            const pod::LargeFileSink toStdout = [](const QByteArray& chunk) { writeOut(chunk); };
            platform::runSync(pod::readLargeFile(name, toStdout));
        }
        return kExitOk;
    });
}

int rmLarge(const QStringList& args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return usageError("pod");
    return runPodCommand([&] {
        platform::runSync(pod::deleteLargeFile(args[0]));
        return kExitOk;
    });
}

} // namespace tessary::cli
