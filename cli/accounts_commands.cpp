// tessary-cli accounts export|import|recover: the portfolio in the pod's accounts document, as a
// backup file, and the last good copy of it kept on this computer.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "app/models/format_error.h"
#include "app/models/portfolio_checks.h"
#include "app/models/portfolio_json.h"
#include "app/services/app_provider.h"
#include "app/services/last_good_copy.h"
#include "app/services/pod_service.h"
#include "platform/private_files.h"
#include "platform/run_sync.h"
#include "pod/core/pod_exceptions.h"

#include <QSaveFile>

#include <future>

namespace tessary::cli {
namespace {

// Moves the portfolio between the pod, a file or the terminal, and the copy kept locally. The
// three subcommands check their arguments first and then pass their pod work to runPodCommand as a
// lambda that returns the exit code. Export only reads the pod. Import and recover change it
// through an AppProvider, which carries the change and its save. Recover begins with the same read
// as export and looks for the local copy only when that read fails because of the document itself.
constexpr const char* kUsage
    = "accounts export [FILE]\n"
      "accounts import FILE\n"
      "accounts recover [--yes]                   (the pod's copy unreadable: puts the last good copy kept on\n"
      "                                             this computer back after y on stdin, or at once with --yes;\n"
      "                                             exit 0 when put back or nothing to mend, 1 otherwise)";

int exportAccounts(const QStringList& args)
{
    if (args.size() > 1)
        return usageError("accounts");
    return runPodCommand([&] {
        const QList<Account> accounts = platform::runSync(PodService::readAccounts());
        // Written piece by piece as it was made, never copied into one text first.
        std::vector<std::string> backup = encodePortfolioPieces(accounts, PortfolioLayout::backup);
        // The newline goes onto the last piece, so the joined output ends with exactly one added
        // line break. This needs at least one piece, since back() has no meaning on an empty
        // vector.
        backup.back() += '\n';
        if (args.isEmpty()) {
            writeOut(backup);
            return kExitOk;
        }
        // The backup is the portfolio in plain text: for the owner's eyes only.
        QSaveFile file(args.first());
        // One flag carries the state of the whole write. Once opening or a piece fails, the &&
        // stops further writes, and a short write counts as a failure because the returned length
        // is compared with the piece's size.
        bool written = platform::openPrivateForWriting(file);
        for (const std::string& piece : backup)
            written = written && file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
        // QSaveFile writes to a temporary file and replaces the target only in commit(). When a
        // piece failed, commit() is never reached, so an earlier backup under the same name stays
        // as it was.
        if (!written || !file.commit())
            return fail(QStringLiteral("cannot write ") + args.first());
        return kExitOk;
    });
}

int importAccounts(const QStringList& args)
{
    if (args.size() != 1)
        return usageError("accounts");
    const auto read = readInputFile(args.first());
    if (const QString* error = std::get_if<QString>(&read))
        return fail(*error);
    // A reference into `read`, which the decoding thread goes on using. `decoding` is declared
    // after `read` and so is destroyed before it, and the destructor of a std::async future waits
    // for its thread. The bytes therefore stay valid even if the lambda below never runs. Keep
    // this order of declarations.
    const QByteArray& bytes = std::get<QByteArray>(read);
    // The file is read while the login is restored; its verdict still comes after the login's.
    std::future<QList<Account>> decoding = std::async(std::launch::async,
        [&bytes] { return decodePortfolio(std::string_view(bytes.constData(), size_t(bytes.size()))); });
    return runPodCommand([&] {
        // Waits for the decoding thread. An exception thrown while decoding comes out here, inside
        // runPodCommand, and not on the other thread.
        const QList<Account> incoming = decoding.get();
        if (const std::optional<QString> problem = portfolioProblem(incoming))
            return fail(*problem);
        // The app's own command: made on the stored accounts, made again on another writer's copy
        // when one came first, and never over a document that cannot be read.
        AppProvider state(std::make_shared<PodService>());
        if (const std::optional<QString> unread = platform::runSync(state.loadFromPod()))
            return fail(*unread);
        // The change may run again during the save, and each run overwrites the count instead of
        // adding to it. With 5 accounts in the file, a first run may add 3 and a second, on
        // another writer's newer copy, 2. The message must then say 2 new and 3 skipped, so the
        // count is read only after the save.
        const auto counted = std::make_shared<int>(0);
        state.apply([&incoming, counted](AppProvider& s) { *counted = s.importAccounts(incoming); });
        // An import that leaves nothing unsaved writes nothing to the pod, yet still prints its
        // result and exits with success.
        if (state.hasUnsavedChanges())
            if (const SaveResult failed = platform::runSync(state.saveToPod()))
                return fail(failed->detail);
        const int added = *counted;
        writeOut(QStringLiteral("Imported %1 new account%2 (%3 skipped as duplicates).\n")
                     .arg(added)
                     .arg(added == 1 ? QString() : QStringLiteral("s"))
                     .arg(incoming.size() - added));
        return kExitOk;
    });
}

// Why the pod's accounts document cannot be read, or nothing when it reads well. Errors that say
// nothing about the document (login, network, access) pass on.
std::optional<QString> unreadableBecause(qsizetype* accounts)
{
    // The count is set only when the read succeeds; on a failure the caller's value stays
    // untouched. An exception of a type not listed here leaves the function, so recovery is not
    // offered for it.
    try {
        *accounts = platform::runSync(PodService::readAccounts()).size();
        return std::nullopt;
    } catch (const FormatError& error) {
        return errorText(error);
    } catch (const pod::ResourceNotExistException&) {
        return QStringLiteral("it is missing");
    } catch (const pod::ResourceDamagedException& error) {
        return errorText(error);
    } catch (const pod::ResourceNotEncryptedException& error) {
        return errorText(error);
    } catch (const pod::ResourceNotDecryptableException& error) {
        return errorText(error);
    }
}

QString accountsInWords(qsizetype count)
{
    return QStringLiteral("%1 account%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

int recoverAccounts(const QStringList& args)
{
    if (args.size() > 1 || (args.size() == 1 && args.first() != QLatin1String("--yes")))
        return usageError("accounts");
    // After the check above a single argument can only be --yes, so the number of arguments is
    // enough to tell.
    const bool confirmed = args.size() == 1;
    return runPodCommand([&] {
        qsizetype stored = 0;
        const std::optional<QString> reason = unreadableBecause(&stored);
        if (!reason) {
            writeOut(QStringLiteral("The accounts document in your Pod reads well (%1); nothing to put back.\n")
                         .arg(accountsInWords(stored)));
            return kExitOk;
        }
        writeOut(QStringLiteral("The accounts document in your Pod cannot be read: %1\n").arg(*reason));
        const std::optional<RecoverableCopy> copy = platform::runSync(findRecoverableCopy());
        if (!copy)
            return fail(QStringLiteral("no good copy of the accounts document is kept on this computer"));
        // Both texts are made once, so the offer before the question and the final message
        // describe the copy in the same words.
        const QString when = keptAtText(copy->copy.keptAt);
        const QString holds = accountsInWords(copy->accounts.size());
        writeOut(QStringLiteral("Last good copy: kept %1, %2.\n").arg(when, holds));
        if (!confirmed) {
            writeOut(QStringLiteral("Put it back into your Pod? [y/N] "));
            const QString answer = readStdinLine().trimmed().toLower();
            // Only y or yes agrees, in upper or lower case and with spaces around it: " Y "
            // passes, an empty line does not. Declining returns the failure code because the
            // document is still unreadable.
            if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
                writeOut(QStringLiteral("Nothing was changed.\n"));
                return kExitFailure;
            }
        }
        AppProvider state(std::make_shared<PodService>());
        // The lambda holds `copy` by reference. That works because runSync returns only when the
        // task has finished, while `copy` is still in scope.
        const SaveResult failed = platform::runSync(state.putBack([&copy] { return putCopyBack(*copy); }));
        if (failed && failed->kind != SaveFailure::Kind::unread)
            return fail(failed->detail);
        writeOut(QStringLiteral("Put back the copy kept %1: your Pod holds %2 again.\n").arg(when, holds));
        return kExitOk;
    });
}

int accountsCommand(const QStringList& args)
{
    // The subcommand's name is taken off before its handler is called: "export a.json" reaches
    // exportAccounts as the single argument "a.json". A missing or unknown name gives the usage
    // error.
    if (args.isEmpty())
        return usageError("accounts");
    if (args.first() == QLatin1String("export"))
        return exportAccounts(args.mid(1));
    if (args.first() == QLatin1String("import"))
        return importAccounts(args.mid(1));
    if (args.first() == QLatin1String("recover"))
        return recoverAccounts(args.mid(1));
    return usageError("accounts");
}

const CommandRegistration registration{{"accounts", kUsage, &accountsCommand}};

} // namespace
} // namespace tessary::cli
