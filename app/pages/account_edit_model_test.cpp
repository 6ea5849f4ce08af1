/*
 * Exercises the account edit model without a page or a pod. Each test builds models around a save
 * action that records the account or throws, and the tests that save run save() to its end with
 * QCoro::waitFor. Expected labels and messages are spelled out here, so rewording one in the model
 * means changing it here as well. Failed saves are reported to a shared SolidWriteFailures
 * instance, so the tests that provoke them take the reports out again.
 */
#include "app/pages/account_edit_model.h"

#include "app/services/pod_save_error.h"
#include "ui_kit/services/solid_write_failures.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

// The action writes through the reference, so the optional must outlive the model. It stays empty
// until a save gets through, which is how the tests tell that nothing was handed over.
AccountEditModel::SaveAction keeping(std::optional<Account>& saved)
{
    return [&saved](Account a) -> QCoro::Task<void> {
        saved = a;
        co_return;
    };
}

// A savings account that has a price as well, so one fixture covers the formatting of all three
// figures: 2500, 4.5 and 3.1 show as "2,500.00", "4.50" and "3.10".
Account existing()
{
    AccountFields f;
    f.name = "Bonus Saver";
    f.institution = QStringLiteral("Harbour Bank");
    f.type = AccountType::savings;
    f.number = QStringLiteral("062-000 1234");
    f.currentBalance = 2500;
    f.currentRate = 4.5;
    f.currentPrice = 3.1;
    f.note = QStringLiteral("joint");
    return Account(f);
}

// Finds the index setTypeIndex() takes, so the cases do not depend on the order of
// kAllAccountTypes. The setter would ignore the -1 for an unlisted type and leave the previous
// type in place.
int typeIndex(AccountType type)
{
    for (size_t i = 0; i < kAllAccountTypes.size(); ++i)
        if (kAllAccountTypes[i] == type)
            return int(i);
    return -1;
}

} // namespace

TEST(AccountEditModel, NewAndExistingPagesDifferInLabelsAndTips)
{
    std::optional<Account> saved;
    AccountEditModel add(std::nullopt, keeping(saved));
    AccountEditModel edit(existing(), keeping(saved));
    struct Row {
        const char* what;
        QString added, edited;
    };
    // Tips are compared by a single line, the heading at index 1 and the start of the body at
    // index 3, so a change to the layout tip() produces breaks these rows too.
    const Row rows[] = {
        {"title", add.title(), edit.title()},
        {"balance label", add.balanceLabel(), edit.balanceLabel()},
        {"price label", add.priceLabel(), edit.priceLabel()},
        {"balance tip", add.balanceTip().section('\n', 1, 1), edit.balanceTip().section('\n', 1, 1)},
        {"rate tip", add.rateTip().section('\n', 3, 3), edit.rateTip().section('\n', 3, 3)},
    };
    const QString expected[][2] = {
        {"Add Account", "Edit Account"},
        {"Opening balance", "Balance"},
        {"Opening price", "Share price"},
        {"**Opening balance**", "**Balance**"},
        {"The current interest rate of the account (% per annum).",
            "The rate changes only through recorded events so the history stays"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].added, expected[i][0]) << rows[i].what;
        EXPECT_EQ(rows[i].edited, expected[i][1]) << rows[i].what;
    }

    struct TypeCase {
        AccountType type;
        QString numberLabel, newBalanceLabel, prefix;
        bool rate;
    };
    const TypeCase types[] = {
        {AccountType::savings, "BSB / Account number", "Opening balance", "$ ", true},
        {AccountType::shares, "Ticker symbol", "Units held", "", false},
        {AccountType::superannuation, "Member number", "Opening balance", "$ ", false},
        {AccountType::offset, "BSB / Account number", "Opening balance", "$ ", true},
    };
    // One model goes through the listed types, so the labels must follow the current type. Offset
    // comes last and has to bring back the account number label and the rate after superannuation
    // hid them.
    for (const auto& t : types) {
        add.setTypeIndex(typeIndex(t.type));
        EXPECT_EQ(add.numberLabel(), t.numberLabel);
        EXPECT_EQ(add.balanceLabel(), t.newBalanceLabel);
        EXPECT_EQ(add.balancePrefix(), t.prefix) << "dollar sign whatever the currency";
        EXPECT_EQ(add.showRate(), t.rate);
    }
}

TEST(AccountEditModel, AHoldingShowsItsUnitsInTheUnitsForm)
{
    std::optional<Account> saved;
    AccountFields f;
    f.name = "Vanguard";
    f.type = AccountType::shares;
    f.currentBalance = 312.5;
    EXPECT_EQ(AccountEditModel(Account(f), keeping(saved)).balance(), "312.5");
    // Units are grouped and rounded to four decimals, while 312.5 above gets no padding zeros.
    f.currentBalance = 1234.56789;
    EXPECT_EQ(AccountEditModel(Account(f), keeping(saved)).balance(), "1,234.5679");
    EXPECT_EQ(AccountEditModel(existing(), keeping(saved)).balance(), "2,500.00") << "money stays money";
}

TEST(AccountEditModel, AddingOpensTheAccountWithItsOpeningEntry)
{
    std::optional<Account> saved;
    AccountEditModel add(std::nullopt, keeping(saved));
    // A new account always counts as changed, so Save can be pressed on a blank form; that first
    // press is what switches on the name message.
    EXPECT_TRUE(add.hasChanges()) << "Save is enabled at once";
    EXPECT_FALSE(QCoro::waitFor(add.save())) << "a blank name stops the save";
    EXPECT_TRUE(add.nameMissing());
    EXPECT_FALSE(saved);

    add.setName("  Bonus Saver ");
    add.setInstitution(" ");
    add.setBalance("2,500");
    add.setRate("4.5");
    add.setCurrencyIndex(int(AccountEditModel::currencyCodes().indexOf("NZD")));
    ASSERT_TRUE(QCoro::waitFor(add.save()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name(), "Bonus Saver");
    EXPECT_EQ(saved->institution(), std::nullopt);
    EXPECT_EQ(saved->currency(), "NZD");
    ASSERT_EQ(saved->events().size(), 1);
    const auto& opening = saved->events().first();
    EXPECT_EQ(opening.type(), AccountEventType::created);
    EXPECT_EQ(opening.amount(), std::optional(2500.0));
    EXPECT_EQ(opening.rate(), std::optional(4.5));
    EXPECT_EQ(opening.date(), add.opened()) << "dated the moment the page opened";
    EXPECT_EQ(saved->currentBalance(), 2500.0);
}

TEST(AccountEditModel, AddingReadsSymbolsAndOpeningFigures)
{
    std::optional<Account> saved;
    AccountEditModel shares(std::nullopt, keeping(saved));
    shares.setName("Bank shares");
    shares.setTypeIndex(typeIndex(AccountType::shares));
    shares.setSymbol("  cba.ax ");
    shares.setBalance("12");
    ASSERT_TRUE(QCoro::waitFor(shares.save()));
    EXPECT_EQ(saved->symbol(), std::optional<QString>("CBA.AX"));
    EXPECT_EQ(saved->currentBalance(), 12.0);
    EXPECT_EQ(saved->currentPrice(), std::nullopt) << "a blank opening price is no price";

    AccountEditModel super(std::nullopt, keeping(saved));
    super.setName("Fund");
    super.setTypeIndex(typeIndex(AccountType::superannuation));
    // The rate is hidden for this type, so rateInvalid() does not look at the text, and building
    // the account reads it as 0.
    super.setRate("not shown, not read");
    ASSERT_TRUE(QCoro::waitFor(super.save())) << "a hidden field does not block";
    EXPECT_EQ(saved->currentRate(), 0.0);
    EXPECT_EQ(saved->currentBalance(), 0.0) << "a blank opening balance counts as 0";
}

TEST(AccountEditModel, OpeningFiguresSayNumberAsTypedAndBlockSave)
{
    struct Case {
        AccountType type;
        const char *balance, *price, *rate;
        const char *balanceMessage, *priceMessage, *rateMessage, *blocked;
    };
    // The reason names the first unreadable figure among those the type shows. In the fifth case
    // both "x" and "oops" are unreadable, but shares hide the rate, so only the units are named.
    // The last case saves because superannuation hides the rate too.
    const Case cases[] = {
        {AccountType::savings, "1,500.50", "", "4.5", "", "", "", ""},
        {AccountType::savings, "abc", "", "", "Number", "", "", "Opening balance must be a number or left empty."},
        {AccountType::savings, "10", "", "4,5%", "", "", "Number", "Rate % p.a. must be a number or left empty."},
        {AccountType::shares, "12.5", "9.8.1", "", "", "Number", "", "Opening price must be a number or left empty."},
        {AccountType::shares, "x", "", "oops", "Number", "", "", "Units held must be a number or left empty."},
        {AccountType::superannuation, "", "", "oops", "", "", "", ""},
    };
    for (const Case& c : cases) {
        std::optional<Account> saved;
        AccountEditModel add(std::nullopt, keeping(saved));
        add.setName("Any");
        add.setTypeIndex(typeIndex(c.type));
        add.setBalance(c.balance);
        add.setPrice(c.price);
        add.setRate(c.rate);
        const std::string what = std::string(c.balance) + " / " + c.price + " / " + c.rate;
        EXPECT_EQ(add.balanceMessage(), c.balanceMessage) << what;
        EXPECT_EQ(add.priceMessage(), c.priceMessage) << what;
        EXPECT_EQ(add.rateMessage(), c.rateMessage) << what;
        EXPECT_EQ(add.saveBlockedReason(), c.blocked) << what;
        EXPECT_EQ(add.valid(), QString(c.blocked).isEmpty()) << what;
        EXPECT_EQ(QCoro::waitFor(add.save()), add.valid()) << what;
        EXPECT_EQ(saved.has_value(), add.valid()) << what << ": nothing is saved while a figure does not read";
    }

    std::optional<Account> saved;
    AccountEditModel edit(existing(), keeping(saved));
    EXPECT_EQ(edit.saveBlockedReason(), "Nothing has changed yet.");
    // On an existing account this text is neither checked nor counted as an edit, so it is the
    // note below that unblocks Save.
    edit.setBalance("abc");
    EXPECT_EQ(edit.balanceMessage(), "") << "locked figures are not read";
    edit.setNote("moved");
    EXPECT_EQ(edit.saveBlockedReason(), "");
}

TEST(AccountEditModel, EditingNeedsARealDifference)
{
    std::optional<Account> saved;
    AccountEditModel edit(existing(), keeping(saved));
    EXPECT_EQ(edit.balance(), "2,500.00");
    EXPECT_EQ(edit.rate(), "4.50");
    EXPECT_EQ(edit.price(), "3.10");
    EXPECT_FALSE(edit.hasChanges());
    edit.setName("Bonus Saverx");
    EXPECT_TRUE(edit.hasChanges());
    edit.setName("Bonus Saver");
    EXPECT_FALSE(edit.hasChanges()) << "typing a character and deleting it again";
    edit.setBalance("9");
    edit.setOpened(DateTime::localMidnight(QDate(2020, 1, 1)));
    EXPECT_FALSE(edit.isEdited()) << "opening figures do not count for an existing account";
    edit.setClosed(true);
    EXPECT_TRUE(edit.hasChanges()) << "the Closed switch alone";
}

TEST(AccountEditModel, EditingReplacesOnlyTheDescriptiveFields)
{
    std::optional<Account> saved;
    const Account before = existing();
    AccountEditModel edit(before, keeping(saved));
    // Empty text and text of spaces both have to clear a field, so one is tried here and the other
    // on the note.
    edit.setInstitution("");
    edit.setNumber(" 1234 ");
    edit.setNote("   ");
    edit.setClosed(true);
    // Typed into a locked figure: builtAccount() leaves the balance out of the changes, so 2500
    // must survive.
    edit.setBalance("1");
    ASSERT_TRUE(QCoro::waitFor(edit.save()));
    EXPECT_EQ(saved->institution(), std::nullopt) << "clearing the institution removes it";
    EXPECT_EQ(saved->number(), std::optional<QString>("1234"));
    EXPECT_EQ(saved->note(), std::nullopt);
    EXPECT_TRUE(saved->isClosed());
    EXPECT_EQ(saved->currentBalance(), 2500.0) << "balance untouched";
    EXPECT_EQ(saved->currentRate(), 4.5);
    EXPECT_EQ(saved->id(), before.id());
}

TEST(AccountEditModel, SaveReportsAFailedSave)
{
    AccountEditModel edit(existing(), [](Account) -> QCoro::Task<void> {
        // Suspends before throwing, so the failure arrives after save() has given up control, as
        // it would over a real connection.
        co_await QCoro::sleepFor(1ms);
        throw PodSaveError(
            SaveFailure{SaveFailure::Kind::unreachable, "PodConnectionError: Connection refused", "localhost:3000"});
    });
    edit.setName("Renamed");
    EXPECT_FALSE(QCoro::waitFor(edit.save()));
    // The report's text joins the model's own sentence with one for the kind of failure, host
    // filled in, while the raw error goes to the details.
    const auto report = ui::SolidWriteFailures::instance().takeReport();
    EXPECT_EQ(report.text,
        "Could not save the account to your Pod.\n\nCan't reach your pod at localhost:3000. Your change "
        "is kept and will be saved when it is back.");
    EXPECT_EQ(report.details, "PodConnectionError: Connection refused");
}

// A new account's Save while its save runs does nothing; pressed again after a failure with the
// same fields it hands over the very same account, which the state then holds once.
TEST(AccountEditModel, SavePressedAgainNeverAddsTheAccountTwice)
{
    // The action waits until this is set, which holds the first save in flight for the second
    // press. It then stays true, so later saves fail without waiting.
    bool open = false;
    QList<Account> handed;
    AccountEditModel add(std::nullopt, [&](Account account) -> QCoro::Task<void> {
        handed.append(account);
        while (!open)
            co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("the pod did not answer");
    });
    add.setName("Everyday");
    add.setBalance("100");
    // A QCoro task starts running when it is called, so the first save has handed over its account
    // and suspended before the second begins. The second meets the saving guard and returns false
    // without calling the action.
    QCoro::Task<bool> first = add.save();
    QCoro::Task<bool> second = add.save();
    EXPECT_TRUE(add.saving());
    open = true;
    EXPECT_FALSE(QCoro::waitFor(std::move(first)));
    EXPECT_FALSE(QCoro::waitFor(std::move(second)));
    EXPECT_FALSE(add.saving());
    ASSERT_EQ(handed.size(), 1);

    // The fields are the same, so the remembered account goes out again. The new name below makes
    // the forms differ, and an account with another id is opened.
    EXPECT_FALSE(QCoro::waitFor(add.save()));
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[1], handed[0]);
    add.setName("Everyday Saver");
    EXPECT_FALSE(QCoro::waitFor(add.save()));
    ASSERT_EQ(handed.size(), 3);
    EXPECT_NE(handed[2].id(), handed[0].id());
    // The failed saves above left reports in the shared instance; emptying it keeps them out of
    // other tests in the same process.
    while (!ui::SolidWriteFailures::instance().take().isEmpty()) { }
}
