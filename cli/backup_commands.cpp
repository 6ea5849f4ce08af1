// tessary-cli backup export|inspect|import: the app's data folder in one encrypted local file.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "platform/private_files.h"
#include "platform/run_sync.h"
#include "pod/core/pod_exceptions.h"
#include "ui_kit/backup/solid_backup_service.h"

#include <QFile>
#include <QSaveFile>

#include <variant>

namespace tessary::cli {
namespace {

constexpr const char* kUsage
    = "backup export FILE                         (security key on stdin)\n"
      "backup inspect FILE                        (the header as JSON)\n"
      "backup import FILE                         (two lines on stdin: the original key, then the current key)";

// Refusals as the user reads them: the message alone, without the error's type.
QString refusal(const std::exception& error)
{
    if (const auto* invalid = dynamic_cast<const ui::InvalidBackupFileException*>(&error))
        return invalid->text();
    if (const auto* mismatch = dynamic_cast<const ui::BackupAppMismatchException*>(&error))
        return QStringLiteral(
            "This backup was created by a different application (\"%1\") and cannot be restored here.")
            .arg(mismatch->backupAppId);
    return errorText(error);
}

template <class F> int runBackupCommand(F&& body)
{
    try {
        restorePodLogin();
        return body();
    } catch (const std::exception& error) {
        return fail(refusal(error));
    }
}

int exportBackup(const QString& path)
{
    const QString key = readStdinLine();
    if (key.isEmpty())
        return fail(QStringLiteral("no security key on stdin"));
    return runBackupCommand([&] {
        const ui::SolidBackupExport made = platform::runSync(ui::SolidBackupService::instance().exportBackup(key));
        QSaveFile out(path);
        if (!platform::openPrivateForWriting(out) || out.write(made.bytes) != made.bytes.size() || !out.commit())
            return fail(QStringLiteral("cannot write \"%1\": %2").arg(path, out.errorString()));
        writeOut(QStringLiteral("Backed up %1 %2 to \"%3\".\n")
                     .arg(made.fileCount)
                     .arg(ui::filesWord(made.fileCount), path));
        return kExitOk;
    });
}

// Needs neither a key nor a login, because it works on the local file alone. That is why it has
// its own try block instead of going through runBackupCommand.
int inspect(const QString& path)
{
    const std::variant<QByteArray, QString> read = readInputFile(path);
    if (const QString* problem = std::get_if<QString>(&read))
        return fail(*problem);
    try {
        writeOut(ui::headerSummaryJson(std::get<QByteArray>(read)));
        return kExitOk;
    } catch (const std::exception& error) {
        return fail(refusal(error));
    }
}

int importBackup(const QString& path)
{
    const QString originalKey = readStdinLine();
    // At end of input readStdinLine gives an empty string, so a caller who sends just one line is
    // refused below.
    const QString currentKey = readStdinLine();
    if (originalKey.isEmpty() || currentKey.isEmpty())
        return fail(QStringLiteral("two lines on stdin: the original security key, then the current one"));
    const std::variant<QByteArray, QString> read = readInputFile(path);
    if (const QString* problem = std::get_if<QString>(&read))
        return fail(*problem);
    return runBackupCommand([&] {
        ui::SolidBackupService& service = ui::SolidBackupService::instance();
        const ui::SolidBackupHeader header = service.inspect(std::get<QByteArray>(read));
        // The keys go in as current, then original, the reverse of their order on stdin. Swapping
        // them would still compile, as both are strings.
        const ui::SolidBackupImport result = platform::runSync(service.importBackup(currentKey, header, originalKey));
        const int failed = int(result.failures.size());
        // Each failure gets its own line on stderr, and the summary goes to stdout. A partial
        // restore still counts as a failure: with two entries in failures the summary ends in "(2
        // skipped)." and the exit code is 1.
        for (auto it = result.failures.cbegin(); it != result.failures.cend(); ++it)
            writeErr(QStringLiteral("failed to restore \"%1\": %2\n").arg(it.key(), it.value()));
        QString line = QStringLiteral("Restored %1 %2").arg(result.restored).arg(ui::filesWord(result.restored));
        if (failed > 0)
            line += QStringLiteral(" (%1 skipped)").arg(failed);
        writeOut(line + QStringLiteral(".\n"));
        return failed > 0 ? kExitFailure : kExitOk;
    });
}

int backupCommand(const QStringList& args)
{
    if (args.size() != 2)
        return usageError("backup");
    const QString& sub = args[0];
    if (sub == QLatin1String("export"))
        return exportBackup(args[1]);
    if (sub == QLatin1String("inspect"))
        return inspect(args[1]);
    if (sub == QLatin1String("import"))
        return importBackup(args[1]);
    return usageError("backup");
}

// Constructed during static initialisation, which puts the group in the registry before main looks
// it up.
const CommandRegistration registration{{"backup", kUsage, &backupCommand}};

} // namespace
} // namespace tessary::cli
