// The accounts document in the pod: tessary-cli accounts export and import, and the services
// behind them, against the real pod server, logged in as heidi inside this test's keyring session.
#include "app/models/portfolio_json.h"
#include "app/services/app_provider.h"
#include "app/services/last_good_copy.h"
#include "app/services/pod_service.h"
#include "cli/tests/cli_runner.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/session/login_session.h"
#include "pod/tests/pod_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;
using tessary::platform::runSync;

namespace tessary {
namespace {

const QByteArray kKey = "heidi's accounts key";

// A file that cannot be opened gives the same empty result as an empty one, so tests that must
// tell them apart need QFile::exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests share one login, one security key and one accounts.ttl in heidi's pod, and GoogleTest
// runs them in the order they are written. The first needs a pod without the document, the last
// logs out, and those between write the state they need or build on what an earlier one left.
class AccountsDocument : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pod::testing::loginOnce(QStringLiteral("heidi"));
        pod::testing::registerSecret(QString::fromUtf8(kKey));
        const CliResult init = runCli({"pod", "init"}, kKey + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        pod::PodSession::active().setAppDirName(QStringLiteral("tessary"));
        // The init command got the key on stdin. It is set here as well because the tests also
        // call PodService and readPod directly, not only through runCli.
        runSync(pod::KeyManager::setSecurityKey(QString::fromUtf8(kKey)));
    }

    static QString documentUrl() { return pod::getFileUrl(pod::getDataDirPath() + QStringLiteral("/accounts.ttl")); }
    // The resource as the server holds it, which is ciphertext, whereas readPod gives the
    // decrypted Turtle text. Comparing these bytes therefore also shows whether the document was
    // written again.
    static QByteArray storedDocument() { return runSync(pod::getResource(documentUrl())); }
};

// Has to stay the first test: any later one may leave an accounts document behind, and the export
// would then succeed.
TEST_F(AccountsDocument, ExportBeforeAnyDocumentFailsAndWritesNoFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("backup.json"));
    const CliResult r = runCli({"accounts", "export", out});
    EXPECT_EQ(r.exitCode, 1);
    // The message is checked at its start and end only, because the URL between them depends on
    // the server the test runs against.
    EXPECT_TRUE(r.err.contains("error: http")) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith(" does not exist\n")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// Follows the fixture's three accounts through the CLI import, the encrypted document, the
// service's load and the CLI export, then imports the export again.
TEST_F(AccountsDocument, ImportSaveLoadAndExportRoundTrip)
{
    const QString fixture = testdataPath(QStringLiteral("every_entry_kind.json"));
    const CliResult imported = runCli({"accounts", "import", fixture});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QByteArray("Imported 3 new accounts (0 skipped as duplicates).\n"));

    // Stored encrypted: the ciphertext is in the pod, the JSON is not.
    const QByteArray stored = storedDocument();
    EXPECT_TRUE(stored.contains("encData"));
    // CBA.AX serves as a marker from the fixture's plain text; finding it here would mean the
    // accounts were stored unencrypted.
    EXPECT_FALSE(stored.contains("CBA.AX"));

    // What the services load is what was imported, note and non-ASCII text included.
    const AccountsLoad load = runSync(PodService().loadAccounts());
    ASSERT_FALSE(load.failure);
    const QList<Account>& loaded = load.accounts;
    const QByteArray source = readAll(fixture);
    // Compares whole accounts, order included, with the fixture decoded directly, so a loss
    // anywhere between import and load shows up.
    EXPECT_EQ(loaded, decodePortfolio(std::string_view(source.constData(), size_t(source.size()))));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("backup.json"));
    const CliResult exportRun = runCli({"accounts", "export", out});
    ASSERT_EQ(exportRun.exitCode, 0);
    EXPECT_TRUE(exportRun.err.isEmpty()) << "notices only with --verbose: " << exportRun.err.toStdString();
    // The backup is plain text: nobody but its owner may read it.
    EXPECT_EQ(
        QFileInfo(out).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions());
    const QByteArray exported = readAll(out);
    // Pins the backup's exact bytes, layout and closing newline included; the next check shows
    // that these bytes also decode to the same accounts.
    EXPECT_EQ(exported, QByteArray::fromStdString(encodePortfolio(loaded, PortfolioLayout::backup) + "\n"));
    EXPECT_EQ(decodePortfolio(std::string_view(exported.constData(), size_t(exported.size()))), loaded);

    // The backup holds the three accounts already in the pod, so all three are skipped and none is
    // new.
    const CliResult again = runCli({"accounts", "import", out});
    EXPECT_EQ(again.out, QByteArray("Imported 0 new accounts (3 skipped as duplicates).\n"));
}

// Needs the document left by the round trip test, since it reads it before the first faulty
// import.
TEST_F(AccountsDocument, AFaultyImportSavesNothing)
{
    const QByteArray before = runSync(pod::readPod(QStringLiteral("accounts.ttl"))).toUtf8();
    for (const char* name : {"bad_entry.json", "not_json.json", "object.json", "duplicate_ids.json"}) {
        const CliResult r = runCli({"accounts", "import", testdataPath(QString::fromLatin1(name))});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.contains("error: ")) << name;
    }
    // Checked once after all four files: a save by any of them would show as a difference from the
    // text read at the start.
    EXPECT_EQ(runSync(pod::readPod(QStringLiteral("accounts.ttl"))).toUtf8(), before);
    const CliResult twice = runCli({"accounts", "import", testdataPath(QStringLiteral("duplicate_ids.json"))});
    // Both positions count from zero, so index 2 is the third account in the file, and the message
    // names the earlier holder of the id too.
    EXPECT_EQ(twice.err, QByteArray("error: account at index 2 has the id \"twice\" of the account at index 0\n"));
}

// Writes Turtle text straight to the pod, past saveAccounts, to fix which forms load: a JSON array
// with one account gives 1, a blank literal gives 0, while a missing literal or a JSON object in
// place of the array fails.
TEST_F(AccountsDocument, DocumentFormsThatLoad)
{
    const struct {
        QString text;
        std::optional<int> accounts; // absent: the load fails
    } cases[] = {
        {QStringLiteral(
             "@prefix tessary: <https://tessary.app/ont/> .\ntessary:accounts_ttl tessary:accounts \"\"\"\n[\n"
             "{\"id\":\"x\",\"name\":\"X\",\"type\":\"savings\",\"currency\":\"AUD\",\"events\":[]}\n]\n\"\"\" .\n"),
            1},
        {QStringLiteral(
             "@prefix tessary: <https://tessary.app/ont/> .\ntessary:accounts_ttl tessary:accounts \"\"\" \"\"\" .\n"),
            0},
        // Without its literal the document is damaged, never an empty portfolio.
        {QStringLiteral(
             "@prefix tessary: <https://tessary.app/ont/> .\ntessary:accounts_ttl a tessary:AccountList .\n"),
            std::nullopt},
        {QStringLiteral(
             "@prefix tessary: <https://tessary.app/ont/> .\ntessary:a tessary:accounts \"\"\"{\"no\":1}\"\"\" .\n"),
            std::nullopt},
    };
    PodService store;
    for (const auto& c : cases) {
        pod::WriteOptions options;
        // The document exists already, from earlier tests or the previous round, so each write has
        // to replace it.
        options.overwrite = true;
        runSync(pod::writePod(QStringLiteral("accounts.ttl"), c.text, options));
        const AccountsLoad loaded = runSync(store.loadAccounts());
        // A load should fail exactly when the case has no count. This is an assertion because the
        // count below is compared only for loads that worked.
        ASSERT_EQ(!loaded.failure, c.accounts.has_value()) << c.text.toStdString();
        // Holds for the damaged cases too: a document that is there but unreadable must not be
        // reported as missing.
        EXPECT_FALSE(loaded.missing);
        if (c.accounts) {
            EXPECT_EQ(loaded.accounts.size(), *c.accounts);
        }
    }

    // A save returns its failure, so an empty result means it worked.
    EXPECT_FALSE(runSync(store.saveAccounts({})));
    // An empty portfolio is written as the literal [], which keeps it distinct from the damaged
    // form that has no literal at all.
    EXPECT_TRUE(runSync(pod::readPod(QStringLiteral("accounts.ttl")))
                    .contains(QStringLiteral("tessary:accounts \"\"\"[]\"\"\"")));
    const AccountsLoad empty = runSync(store.loadAccounts());
    EXPECT_FALSE(empty.failure);
    EXPECT_TRUE(empty.accounts.isEmpty());
}

TEST_F(AccountsDocument, ADamagedDocumentIsNeitherExportedNorImportedOver)
{
    pod::WriteOptions options;
    options.overwrite = true;
    const QString damaged = QStringLiteral(
        "@prefix tessary: <https://tessary.app/ont/> .\ntessary:accounts_ttl a tessary:AccountList .\n");
    runSync(pod::writePod(QStringLiteral("accounts.ttl"), damaged, options));
    // Taken after the damage is written; the last check needs exactly these bytes to show that the
    // import left the document alone.
    const QByteArray stored = storedDocument();

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("backup.json"));
    {
        // The inner scope closes the file, and so flushes it, before the export gets the same
        // path.
        QFile previous(out);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("[\"an earlier good backup\"]\n");
    }
    const CliResult exported = runCli({"accounts", "export", out});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_TRUE(exported.err.contains("error: the accounts document is damaged: it holds no accounts literal\n"))
        << exported.err.toStdString();
    // A failed export must leave the earlier backup whole, so the target may not be emptied before
    // the accounts have been read.
    EXPECT_EQ(readAll(out), QByteArray("[\"an earlier good backup\"]\n"));
    // Without a file name the export goes to stdout, which has to stay empty here so that a
    // redirected backup holds no partial data.
    const CliResult printed = runCli({"accounts", "export"});
    EXPECT_EQ(printed.exitCode, 1);
    EXPECT_TRUE(printed.out.isEmpty());

    // The file to import is sound; the refusal comes from the stored document, which cannot be
    // read and so cannot be merged with.
    const CliResult imported = runCli({"accounts", "import", testdataPath(QStringLiteral("unordered.json"))});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_TRUE(imported.out.isEmpty());
    EXPECT_EQ(storedDocument(), stored);
}

// The provider plays the running app, while store and the CLI change the document behind its back.
// refreshFromPod() returns true only for the change that matters: new accounts count, a new order
// does not.
TEST_F(AccountsDocument, RefreshSeesChangesMadeElsewhereButNotAnotherOrder)
{
    const QString fixture = testdataPath(QStringLiteral("every_entry_kind.json"));
    const QByteArray source = readAll(fixture);
    QList<Account> accounts = decodePortfolio(std::string_view(source.constData(), size_t(source.size())));
    PodService store;
    // Replaces whatever an earlier test left, such as the damaged document, so that the counts
    // below start from the fixture's three accounts.
    ASSERT_FALSE(runSync(store.saveAccounts(accounts)));

    AppProvider provider(std::make_shared<PodService>());
    runSync(provider.loadFromPod());
    ASSERT_EQ(provider.accounts().size(), accounts.size());

    // The same accounts in another order: the document differs, yet the refresh must report no
    // change.
    std::reverse(accounts.begin(), accounts.end());
    ASSERT_FALSE(runSync(store.saveAccounts(accounts)));
    EXPECT_FALSE(runSync(provider.refreshFromPod()));

    ASSERT_EQ(runCli({"accounts", "import", testdataPath(QStringLiteral("unordered.json"))}).exitCode, 0);
    EXPECT_TRUE(runSync(provider.refreshFromPod()));
    // Three accounts from the fixture and two from unordered.json make five, so the refresh has
    // taken the new list over as well as reporting it.
    EXPECT_EQ(provider.accounts().size(), accounts.size() + 2);
}

// Every load and save keeps the stored bytes on this computer; a damaged document is mended from
// them, after a yes.
TEST_F(AccountsDocument, RecoverPutsTheLastGoodCopyBackAfterAYes)
{
    const QByteArray source = readAll(testdataPath(QStringLiteral("every_entry_kind.json")));
    const QList<Account> accounts = decodePortfolio(std::string_view(source.constData(), size_t(source.size())));
    ASSERT_FALSE(runSync(PodService().saveAccounts(accounts)));
    const QByteArray good = storedDocument();

    // With a readable document recover exits at once, without a question and without putting
    // anything back.
    const CliResult fine = runCli({"accounts", "recover"});
    EXPECT_EQ(fine.exitCode, 0) << fine.err.toStdString();
    EXPECT_EQ(
        fine.out, QByteArray("The accounts document in your Pod reads well (3 accounts); nothing to put back.\n"));

    // Kept exactly as stored, owner-only, the newest of the kept copies.
    const QList<LastGoodCopy::Copy> kept = LastGoodCopy().copies(documentUrl());
    // An assertion, because first() on an empty list is undefined and the rest of the test depends
    // on this copy.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.first().stored, good);
    EXPECT_FALSE(kept.first().stored.contains("CBA.AX"));
    EXPECT_EQ(QFileInfo(kept.first().path).permissions()
            & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions());

    pod::WriteOptions options;
    options.overwrite = true;
    // The text stops after a subject, so it is not valid Turtle. It goes in through writePod,
    // while kept still holds the copy made from the good document.
    runSync(pod::writePod(QStringLiteral("accounts.ttl"), QStringLiteral("@prefix x: <urn:x#> .\nx:torn"), options));
    const QByteArray damaged = storedDocument();

    // The "n" answers the prompt on stdin; declining exits with 1, so a script can tell it from a
    // completed recovery.
    const CliResult declined = runCli({"accounts", "recover"}, "n\n");
    EXPECT_EQ(declined.exitCode, 1);
    const QString when = keptAtText(kept.first().keptAt);
    EXPECT_TRUE(declined.out.startsWith("The accounts document in your Pod cannot be read: "))
        << declined.out.toStdString();
    // The prompt and "Nothing was changed." share a line because the newline after the answer is
    // part of stdin and does not appear in the output.
    EXPECT_TRUE(declined.out.endsWith(QStringLiteral("\nLast good copy: kept %1, 3 accounts.\n"
                                                     "Put it back into your Pod? [y/N] Nothing was changed.\n")
                                          .arg(when)
                                          .toUtf8()))
        << declined.out.toStdString();
    EXPECT_EQ(storedDocument(), damaged);

    // --yes takes the place of the answer, so nothing is passed on stdin.
    const CliResult restored = runCli({"accounts", "recover", "--yes"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.endsWith(
        QStringLiteral("Put back the copy kept %1: your Pod holds 3 accounts again.\n").arg(when).toUtf8()))
        << restored.out.toStdString();
    // Equal ciphertext, not just equal accounts: the kept bytes go back as they were and are not
    // encrypted anew.
    EXPECT_EQ(storedDocument(), good);
    const AccountsLoad load = runSync(PodService().loadAccounts());
    EXPECT_FALSE(load.failure);
    EXPECT_EQ(load.accounts, accounts);
}

// Last: it ends the login of this process.
TEST_F(AccountsDocument, ZSaveWhileLoggedOutReturnsTheErrorText)
{
    const QByteArray before = storedDocument();
    // Guards the last comparison, which would also pass if both reads came back empty.
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(runSync(pod::silentLogout(true)));
    // Saves an empty list on purpose: if the save got through while logged out, the stored
    // accounts would be replaced and the last check would fail.
    const SaveResult error = runSync(PodService().saveAccounts({}));
    // The result holds a value only on failure, so this must pass before error-> is used.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, SaveFailure::Kind::refused);
    EXPECT_EQ(error->detail, QStringLiteral("NotLoggedInException: User must be logged in to write to POD"));
    // Signed in again, the stored document is the one from before the failed save.
    pod::testing::login(QStringLiteral("heidi"));
    // Set again after the new login, as in SetUpTestSuite, before storedDocument() builds its URL
    // from the data directory.
    pod::PodSession::active().setAppDirName(QStringLiteral("tessary"));
    EXPECT_EQ(storedDocument(), before);
}

} // namespace
} // namespace tessary
