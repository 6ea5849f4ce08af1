/*
 * Runs the statement import page against an in-memory pod, preference store and fake file dialog,
 * with the real account state and page models between them. Most tests open a page for one of two
 * savings accounts, feed it bytes through loadFile() or the dialog, and compare the step, texts
 * and table rows the page would show. Imports are awaited with QCoro::waitFor, after which the
 * account and the store are checked too. The platform services are global, so the fixture provides
 * them before a page is made and removes them after each test.
 */
#include "app/pages/statement_import_model.h"

#include "app/elements/pod_feedback.h"
#include "app/screens/page_models.h"
#include "app/services/accounts_store.h"
#include "app/ui_tests/fake_file_dialogs.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// A pod that takes every save, or refuses each with `failure`.
class MemoryStore : public AccountsStore {
public:
    // Set in the middle of a test to make later saves fail; unset, saves succeed.
    std::optional<QString> failure;
    int saves = 0;
    QList<Account> saved;

    QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(saved); }
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override
    {
        // Counted before the refusal, so refused attempts count too, while `saved` keeps the last
        // accepted list.
        ++saves;
        if (failure)
            co_return SaveFailure{SaveFailure::Kind::refused, *failure, {}};
        saved = accounts;
        // An empty result stands for success.
        co_return std::nullopt;
    }
};

// June: a deposit, a card purchase, a fee and interest; the bank's closing balance is 1,450.00.
const QByteArray kJune = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102

<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>AUD
<BANKTRANLIST>
<STMTTRN><TRNTYPE>DEP<DTPOSTED>20250602<TRNAMT>500.00<FITID>J1<NAME>Salary</STMTTRN>
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250620<TRNAMT>-45.10<FITID>J2<NAME>Card purchase</STMTTRN>
<STMTTRN><TRNTYPE>FEE<DTPOSTED>20250630<TRNAMT>-5.00<FITID>J3<NAME>Monthly fee</STMTTRN>
<STMTTRN><TRNTYPE>INT<DTPOSTED>20250630<TRNAMT>3.75<FITID>J4<NAME>Credit interest</STMTTRN>
</BANKTRANLIST>
<LEDGERBAL><BALAMT>1450.00<DTASOF>20250630</LEDGERBAL>
</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>
)";

// Semicolons, a header, debit and credit columns, ISO dates.
const QByteArray kDebitCredit = "Date;Details;Debit;Credit;Balance\n"
                                "2025-06-01;Opening transfer;;\"1,000.00\";1000.00\n"
                                "2025-06-30;Account Keeping Fee;10.00;;990.00\n";

// No header; the bank's own order: description, date (month first), amount.
const QByteArray kNoHeader = "\"Credit Interest\",06/30/2025,+0.85\n"
                             "\"Salary\",06/13/2025,\"+1,250.00\"\n";

// Opened in January with 1,000.00, so the June statements fall after the opening and replay on top
// of that balance. The type can be changed for the test on shares.
Account savings(const QString& name = "Bonus Saver", AccountType type = AccountType::savings)
{
    OpenAccountArgs args;
    args.name = name;
    args.type = type;
    args.date = DateTime::fromLocal(QDate(2025, 1, 1));
    args.openingBalance = 1000;
    args.openingRate = 4.5;
    return Account::open(args);
}

// Reads through data() as a view does. Numbers become text, so a kind index of 2 is compared as
// "2".
QStringList column(const StatementPreviewRows& rows, StatementPreviewRows::Role role)
{
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values.append(rows.data(rows.index(r), role).toString());
    return values;
}

} // namespace

class StatementImportModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new store for each test, so a CSV layout remembered by one cannot reach another.
        preferences = platform::makeMemoryPreferencesStore();
        platform::PlatformServices::provide<platform::PreferencesStore>(preferences);
        dialogs = std::make_shared<FakeFileDialogs>();
        platform::PlatformServices::provide<platform::FileDialogs>(dialogs);
        store = std::make_shared<MemoryStore>();
        state = std::make_unique<AppProvider>(store);
        // Index 0 is "Bonus Saver" and index 1 is "Everyday", which open() and account() rely on.
        state->importAccounts({savings(), savings("Everyday")});
        pages = std::make_unique<PageModels>(state.get(), &owner);
    }

    void TearDown() override
    {
        platform::PlatformServices::remove<platform::FileDialogs>();
        platform::PlatformServices::remove<platform::PreferencesStore>();
    }

    StatementImportModel* open(int account = 0) { return pages->importStatement(state->accounts().at(account).id()); }

    const Account& account(int index = 0) const { return state->accounts().at(index); }

    // Members are destroyed in reverse order: the pages go before the state they point to, and
    // this owner goes last.
    QObject owner;
    std::shared_ptr<platform::PreferencesStore> preferences;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<AppProvider> state;
    std::unique_ptr<PageModels> pages;
};

TEST_F(StatementImportModelTest, AnOfxFileIsPreviewedImportedOnceAndReconciled)
{
    StatementImportModel* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->step(), "file");
    page->loadFile("june.ofx", kJune);

    EXPECT_EQ(page->step(), "preview") << page->error().toStdString();
    EXPECT_EQ(page->fileLine(), "Into Bonus Saver from june.ofx (OFX)");
    const StatementPreviewRows& rows = *page->rows();
    EXPECT_EQ(column(rows, StatementPreviewRows::dateRole),
        QStringList({"2 Jun 2025", "20 Jun 2025", "30 Jun 2025", "30 Jun 2025"}));
    // The sign follows the currency symbol, as the formatter writes it.
    EXPECT_EQ(column(rows, StatementPreviewRows::amountRole), QStringList({"$500.00", "$-45.10", "$-5.00", "$3.75"}));
    // The deposit and the card purchase are of the kind Other (2), the fee is 1 and the interest
    // 0. With every transaction off, only the last two are new.
    EXPECT_EQ(column(rows, StatementPreviewRows::kindIndexRole), QStringList({"2", "2", "1", "0"}));
    EXPECT_EQ(
        column(rows, StatementPreviewRows::statusRole), QStringList({"Not imported", "Not imported", "New", "New"}));
    EXPECT_EQ(page->summary(), "4 transactions: 2 new, 0 already there, 2 not imported.");
    // 1000 - 5 + 3.75 replayed against the stated 1450: the third entry is the balance update.
    EXPECT_EQ(page->reconciliation(),
        "Statement closing balance $1,450.00 on 30 Jun 2025; the account's replayed balance is $998.75, so a "
        "balance update of $1,450.00 is recorded.");
    EXPECT_TRUE(page->canImport());

    // Runs the event loop until the coroutine has finished, so the checks below see its final
    // state.
    QCoro::waitFor(page->runImport());
    EXPECT_EQ(page->step(), "done");
    EXPECT_EQ(page->error(), "");
    // Three entries for two new rows: the fee, the interest and the balance update.
    EXPECT_TRUE(page->resultText().startsWith("Imported 3 entries (0 already there).\nStatement closing balance"))
        << page->resultText().toStdString();
    EXPECT_EQ(store->saves, 1);
    EXPECT_EQ(store->saved, state->accounts());
    // The recorded update sets the balance to the stated 1,450.00; the fee and interest alone
    // would leave 998.75.
    EXPECT_DOUBLE_EQ(account().currentBalance(), 1450);

    // The same file again: everything is already there and Import is not offered.
    StatementImportModel* again = open();
    again->loadFile("june.ofx", kJune);
    EXPECT_EQ(column(*again->rows(), StatementPreviewRows::statusRole),
        QStringList({"Not imported", "Not imported", "Already there", "Already there"}));
    EXPECT_FALSE(again->canImport());
    EXPECT_EQ(again->importBlockedReason(), "Nothing new: every entry of this statement is already there.");
    // With the balance update now in the account, the replay reaches the stated balance and no
    // second update is planned.
    EXPECT_EQ(again->reconciliation(),
        "Statement closing balance $1,450.00 on 30 Jun 2025; the account's replayed balance agrees.");
    // Still the one save from the import: previewing a file writes nothing to the pod.
    EXPECT_EQ(store->saves, 1);
}

TEST_F(StatementImportModelTest, AKindChangedOnARowIsWhatIsImported)
{
    StatementImportModel* page = open();
    page->loadFile("june.ofx", kJune);
    // The spies are made after loadFile(), which fills an empty table and so resets it once.
    QSignalSpy resets(page->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(page->rows(), &QAbstractItemModel::dataChanged);

    page->setKind(1, int(TransactionKind::fee)); // the card purchase
    page->setKind(3, int(TransactionKind::other)); // the interest left out
    EXPECT_EQ(column(*page->rows(), StatementPreviewRows::statusRole),
        QStringList({"Not imported", "New", "New", "Not imported"}));
    EXPECT_EQ(resets.count(), 0) << "rows change in place, so the focused kind box stays";
    // One dataChanged for each setKind(), because each plans again and sends the whole range.
    EXPECT_EQ(changes.count(), 2);

    // Now rows of the kind Other become entries too, so the salary and the interest marked Other
    // both come in as deposits.
    page->setEveryTransaction(true);
    EXPECT_EQ(page->summary(), "4 transactions: 4 new, 0 already there.");
    QCoro::waitFor(page->runImport());
    ASSERT_EQ(page->step(), "done") << page->error().toStdString();

    // Keyed by note, which holds the transaction's description. Events without a note are passed
    // over, so the map holds just the four transactions.
    QMap<QString, std::pair<AccountEventType, double>> entries;
    for (const AccountEvent& e : account().events())
        if (e.note())
            entries.insert(*e.note(), {e.type(), e.amount().value_or(0)});
    using K = AccountEventType;
    // Amounts are stored without a sign: the purchase of -45.10 becomes a fee of 45.10, the event
    // type telling the direction.
    const QMap<QString, std::pair<AccountEventType, double>> expected{{"Salary", {K::deposit, 500}},
        {"Card purchase", {K::fee, 45.10}}, {"Monthly fee", {K::fee, 5}}, {"Credit interest", {K::deposit, 3.75}}};
    EXPECT_EQ(entries, expected);
}

TEST_F(StatementImportModelTest, CsvColumnsAreFoundNamedAndRememberedPerAccount)
{
    StatementImportModel* page = open();
    page->loadFile("june.csv", kDebitCredit);
    ASSERT_EQ(page->step(), "columns");
    // The header line has four semicolons and no other candidate.
    EXPECT_EQ(page->separators().at(page->separatorIndex()), "Semicolon");
    EXPECT_TRUE(page->header());
    using C = CsvColumn;
    const auto indexes = [](QList<CsvColumn> columns) {
        QList<int> out;
        for (CsvColumn c : columns)
            out.append(int(c));
        return out;
    };
    // Found from the header's words, "Details" being taken as the description.
    EXPECT_EQ(page->columnIndexes(), indexes({C::date, C::description, C::debit, C::credit, C::balance}));
    // The header line is part of the sample: one header and two transactions, within the limit of
    // four. Row 1 is therefore the first transaction, and its quoted credit keeps the comma inside
    // the number.
    ASSERT_EQ(page->sampleRows().size(), 3);
    EXPECT_EQ(page->sampleRows().at(1).toStringList().at(3), "1,000.00");

    page->readColumns();
    ASSERT_EQ(page->step(), "preview") << page->error().toStdString();
    // A credit counts as positive and a debit as negative, though the file writes both without a
    // sign.
    EXPECT_EQ(column(*page->rows(), StatementPreviewRows::amountRole), QStringList({"$1,000.00", "$-10.00"}));

    // Another account's bank: no header, columns named by hand, dates month first.
    page = open(1);
    page->loadFile("other.csv", kNoHeader);
    ASSERT_EQ(page->step(), "columns");
    EXPECT_EQ(page->separators().at(page->separatorIndex()), "Comma");
    EXPECT_TRUE(page->header()) << "the first field is no date, so it reads as a header";
    page->readColumns(); // guessed as date, amount, description: the first field is no date
    EXPECT_EQ(page->step(), "columns");
    EXPECT_TRUE(page->error().contains("line 1")) << page->error().toStdString();
    page->setColumn(0, int(C::description));
    page->setColumn(1, int(C::date));
    page->setColumn(2, int(C::amount));
    EXPECT_FALSE(page->header()) << "the named date column holds a date";
    // 06/30/2025 and 06/13/2025 are dates only when the month comes first.
    page->setDateFormatIndex(int(DateOrder::monthFirst));
    page->readColumns();
    ASSERT_EQ(page->step(), "preview") << page->error().toStdString();
    EXPECT_EQ(page->error(), "");
    EXPECT_EQ(column(*page->rows(), StatementPreviewRows::dateRole), QStringList({"30 Jun 2025", "13 Jun 2025"}));
    EXPECT_EQ(column(*page->rows(), StatementPreviewRows::descriptionRole), QStringList({"Credit Interest", "Salary"}));

    // The next file of each account starts from that account's layout.
    StatementImportModel* next = open(1);
    next->loadFile("july.csv", kNoHeader);
    // The columns, date order and header answer come from the successful read above; the failed
    // one stored nothing.
    EXPECT_EQ(next->columnIndexes(), indexes({C::description, C::date, C::amount}));
    EXPECT_EQ(next->dateFormatIndex(), int(DateOrder::monthFirst));
    EXPECT_FALSE(next->header());
    next->readColumns();
    EXPECT_EQ(next->step(), "preview") << next->error().toStdString();
    // Back to the first account, to show that the second one's comma, month-first layout did not
    // replace its own.
    StatementImportModel* first = open(0);
    first->loadFile("july.csv", kDebitCredit);
    EXPECT_EQ(first->columnIndexes(), indexes({C::date, C::description, C::debit, C::credit, C::balance}));
    EXPECT_EQ(first->separators().at(first->separatorIndex()), "Semicolon");
    EXPECT_EQ(first->dateFormatIndex(), int(DateOrder::either));
}

TEST_F(StatementImportModelTest, FilesThatDoNotReadAreRefusedWithWhatIsWrong)
{
    struct Case {
        QString name;
        QByteArray bytes;
        QString error; // contained in the message
    };
    // The OFX amount is not a number, and 31/13/2025 is no date in either order, so both fail
    // while being read. The CSV quote stays open, so that file already fails when it is split for
    // the columns step.
    const Case cases[] = {
        {"cut.ofx", QByteArray(kJune).replace("<TRNAMT>-45.10", "<TRNAMT>lots"), "cut.ofx: "},
        {"bad.qif", "!Type:Bank\nD31/13/2025\nT1.00\n^\n", "bad.qif: "},
        {"quote.csv", "Date,Amount\n01/06/2025,\"5.00\n", "quote.csv: line 2: a quoted field is never closed"},
    };
    // One page takes the three files in turn, so each must also clear the error of the one before.
    StatementImportModel* page = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        page->loadFile(c.name, c.bytes);
        EXPECT_TRUE(page->error().startsWith(c.error)) << page->error().toStdString();
        // For these cases only the file name is fixed, so the check is that some reason follows
        // it.
        if (c.error.endsWith(": ")) { // followed by what did not read
            EXPECT_GT(page->error().size(), c.error.size());
        }
        EXPECT_NE(page->step(), "preview");
        EXPECT_FALSE(page->canImport());
    }
    // Just the opening entry: a refused file adds nothing to the account.
    EXPECT_EQ(account().events().size(), 1);
}

TEST_F(StatementImportModelTest, TheFileDialogAndItsCancel)
{
    StatementImportModel* page = open();
    QSignalSpy closes(page, &StatementImportModel::closeRequested);
    // No openName has been set, which the fake answers as a cancelled dialog.
    QCoro::waitFor(page->choose());
    EXPECT_EQ(closes.count(), 1) << "the first choice cancelled closes the page";
    EXPECT_EQ(dialogs->openTitle, "Select bank statement");

    dialogs->openName = "june.qfx";
    dialogs->openBytes = kJune;
    QCoro::waitFor(page->choose());
    EXPECT_EQ(page->step(), "preview");
    // The name ends in .qfx, yet the format shown comes from the text.
    EXPECT_EQ(page->fileLine(), "Into Bonus Saver from june.qfx (OFX)");

    // Unset again, so this cancel comes with a preview on screen, where the page must stay open.
    dialogs->openName.reset();
    QCoro::waitFor(page->choose());
    EXPECT_EQ(closes.count(), 1) << "a later cancel keeps the file shown";
    EXPECT_EQ(page->step(), "preview");
}

TEST_F(StatementImportModelTest, AFailedSaveSaysSoAndKeepsTheEntries)
{
    // Set after the fixture is built, so it is the import's own save that is refused.
    store->failure = QStringLiteral("AccessFailedException: HTTP 503");
    StatementImportModel* page = open();
    page->loadFile("june.ofx", kJune);
    QCoro::waitFor(page->runImport());
    EXPECT_EQ(page->step(), "preview");
    // Built from a failure without its detail, so the store's raw message must not show up in the
    // page's text.
    EXPECT_EQ(page->error(), saveFailureText(SaveFailure{SaveFailure::Kind::refused, {}, {}}));
    EXPECT_EQ(page->resultText(), "");
    // The opening, the fee, the interest and the balance update.
    EXPECT_EQ(account().events().size(), 4) << "kept in memory for the next save";
    // The refused list never reached `saved`.
    EXPECT_EQ(store->saved, QList<Account>());
}

TEST_F(StatementImportModelTest, NoPageForAShareholding)
{
    state->addAccount(savings("Index fund", AccountType::shares));
    // Relies on addAccount() putting the new account at the front of the list.
    EXPECT_EQ(pages->importStatement(state->accounts().first().id()), nullptr);
    EXPECT_EQ(pages->importStatement("no-such-account"), nullptr);
}
