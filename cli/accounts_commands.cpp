// tessary-cli accounts export|import: the portfolio in the pod's accounts document, as a backup file.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "app/models/portfolio_checks.h"
#include "app/models/portfolio_json.h"
#include "app/services/app_provider.h"
#include "app/services/pod_service.h"
#include "pod/solid/utils/pod_exceptions.h"
#include "platform/run_sync.h"

#include <QSaveFile>

namespace tessary::cli {
namespace {

constexpr const char* kUsage = "accounts export [FILE]\n"
                               "accounts import FILE";

int exportAccounts(const QStringList& args)
{
    if (args.size() > 1)
        return usageError("accounts");
    return runPodCommand([&] {
        const QList<Account> accounts = platform::runSync(PodService::readAccounts());
        const QByteArray backup = QByteArray::fromStdString(encodePortfolio(accounts, PortfolioLayout::backup) + "\n");
        if (args.isEmpty()) {
            writeOut(backup);
            return kExitOk;
        }
        // The backup is the portfolio in plain text: for the owner's eyes only.
        QSaveFile file(args.first());
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(backup) != backup.size() || !file.commit())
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
    const QByteArray& bytes = std::get<QByteArray>(read);
    return runPodCommand([&] {
        const QList<Account> incoming = decodePortfolio(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (const std::optional<QString> problem = portfolioProblem(incoming))
            return fail(*problem);
        // Made on the stored accounts, and made again on another writer's copy when one came first.
        // A document that cannot be read is never written over.
        int added = 0;
        AccountsChange import = [&incoming, &added](const QList<Account>& stored) {
            const AppProvider::Command command = [&incoming, &added](AppProvider& state) {
                added = state.importAccounts(incoming);
            };
            return AppProvider::replayed(stored, {command});
        };
        platform::runSync(PodService::changeStored(std::move(import)));
        writeOut(QStringLiteral("Imported %1 new account%2 (%3 skipped as duplicates).\n")
                     .arg(added)
                     .arg(added == 1 ? QString() : QStringLiteral("s"))
                     .arg(incoming.size() - added));
        return kExitOk;
    });
}

int accountsCommand(const QStringList& args)
{
    if (args.isEmpty())
        return usageError("accounts");
    if (args.first() == QLatin1String("export"))
        return exportAccounts(args.mid(1));
    if (args.first() == QLatin1String("import"))
        return importAccounts(args.mid(1));
    return usageError("accounts");
}

const CommandRegistration registration{{"accounts", kUsage, &accountsCommand}};

} // namespace
} // namespace tessary::cli
