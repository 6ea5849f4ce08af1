/*
 * Exercises the record page's model by typing through its setters and checking the texts, validity
 * and entries that come out. Most tests walk a table of cases and build a new model for each row,
 * so no row depends on the one before. The save tests pass in coroutines that wait, store their
 * argument or throw, and QCoro::waitFor runs the event loop until the save ends. Failures are
 * reported to one shared SolidWriteFailures instance, so a test that causes one also takes it out
 * again.
 */
#include "app/pages/record_event_model.h"

#include "app/services/app_provider.h"
#include "ui_kit/services/solid_write_failures.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

// Sets no symbol, price or events. For a shares account the balance is the number of units held.
Account account(AccountType type, double balance, const QString& currency = "AUD", double rate = 4.5)
{
    AccountFields f;
    f.name = "Everyday";
    f.type = type;
    f.currency = currency;
    f.currentBalance = balance;
    f.currentRate = rate;
    return Account(f);
}

// Finishes without waiting, for tests where the outcome of a save does not matter.
RecordEventModel::SaveAction ignoring()
{
    return [](QList<AccountEvent>) -> QCoro::Task<void> { co_return; };
}

// Finds a kind by its label, so tests need not know its position. A kind the account type does not
// offer gives -1.
int indexOf(const RecordEventModel& page, AccountEventType kind)
{
    return static_cast<int>(page.kindLabels().indexOf(label(kind)));
}

void choose(RecordEventModel& page, AccountEventType kind)
{
    // Goes through the page's own setter, so whatever a kind change triggers, such as the balance
    // sync, runs here too.
    page.setKindIndex(indexOf(page, kind));
}

} // namespace

TEST(RecordEventModel, OffersTheKindsOfTheAccountTypeWithTheirLabels)
{
    struct Case {
        AccountType type;
        // kinds and valueLabels pair up by position, in the order the page offers them.
        QStringList kinds;
        QStringList valueLabels;
    };
    const Case cases[] = {
        {AccountType::savings, {"Interest", "Deposit", "Fee", "Rate Change", "Balance Update"},
            {"Base interest", "Amount deposited", "Fee charged", "New rate % p.a.", "New balance"}},
        {AccountType::shares, {"Buy", "Sell", "Dividend", "Price Update", "Balance Update"},
            {"Units bought", "Units sold", "Dividend received", "New share price", "Units held"}},
        {AccountType::superannuation, {"Contribution", "Earnings", "Fee", "Balance Update"},
            {"Contribution", "Earnings (negative for a loss)", "Fee charged", "New balance"}},
    };
    for (const auto& c : cases) {
        RecordEventModel page(account(c.type, 100), ignoring());
        EXPECT_EQ(page.kindLabels(), c.kinds);
        EXPECT_EQ(page.kindIndex(), 0) << "the first kind is preselected";
        QStringList labels;
        // Selects each kind in turn, because valueLabel speaks only for the selected one.
        for (int i = 0; i < c.kinds.size(); ++i) {
            page.setKindIndex(i);
            labels << page.valueLabel();
        }
        EXPECT_EQ(labels, c.valueLabels);
    }
}

TEST(RecordEventModel, PrefixesAndLabelsFollowTheKind)
{
    RecordEventModel usd(account(AccountType::savings, 100, "USD"), ignoring());
    // The field prefix ends in a space, while the same currency inside a sentence has none, as in
    // "US$100.00" below.
    EXPECT_EQ(usd.valuePrefix(), "US$ ");
    choose(usd, AccountEventType::rateChange);
    EXPECT_EQ(usd.valuePrefix(), "") << "a rate has no money prefix";
    EXPECT_EQ(usd.balanceLabel(), "Balance after");
    // The balance stays money when the value is a rate, so only the value loses its prefix.
    EXPECT_EQ(usd.balancePrefix(), "US$ ");
    EXPECT_EQ(usd.title(), "Record — Everyday");
    EXPECT_EQ(usd.currentLine(), "Currently US$100.00 at 4.50% p.a.");

    // The helper gives no price, so the line must say so instead of showing a figure.
    RecordEventModel shares(account(AccountType::shares, 1234.5), ignoring());
    EXPECT_EQ(shares.currentLine(), "Currently 1,234.5 units with no price yet");
    // Built by hand because the helper sets neither a symbol nor a price.
    AccountFields vas;
    vas.type = AccountType::shares;
    vas.symbol = QStringLiteral("VAS.AX");
    vas.currentBalance = 312.5;
    vas.currentPrice = 98.42;
    EXPECT_EQ(RecordEventModel(Account(vas), ignoring()).currentLine(), "Currently 312.5 VAS.AX at $98.42 each")
        << "a holding reads as units at a price, never as money at a rate";
    EXPECT_EQ(shares.valuePrefix(), "") << "units bought have no prefix";
    EXPECT_EQ(shares.balanceLabel(), "Units after");
    EXPECT_EQ(shares.balancePrefix(), "");
    EXPECT_TRUE(shares.balanceTip().contains("**Units after**"));
    EXPECT_TRUE(shares.balanceTip().contains("match your broker"));
    // A dividend is money even on an account counted in units, so the prefix comes back.
    choose(shares, AccountEventType::dividend);
    EXPECT_EQ(shares.valuePrefix(), "$ ");
}

TEST(RecordEventModel, BalanceFieldFollowsTheComputedBalance)
{
    struct Case {
        AccountEventType kind;
        const char *value, *bonus;
        const char* balance;
    };
    // The account starts at 1,000, so 12.50 with a bonus of 0.75 gives 1,013.25. A bonus of "x"
    // counts as 0 and leaves 1,012.50, and a value of "abc" leaves the balance alone. A rate
    // change moves no money.
    const Case cases[] = {
        {AccountEventType::interest, "12.50", "0.75", "1,013.25"},
        {AccountEventType::interest, "12.50", "x", "1,012.50"},
        {AccountEventType::interest, "abc", "", "1,000.00"},
        {AccountEventType::deposit, "1,234.5", "", "2,234.50"},
        {AccountEventType::fee, "20", "", "980.00"},
        {AccountEventType::rateChange, "5.1", "", "1,000.00"},
    };
    for (const auto& c : cases) {
        RecordEventModel page(account(AccountType::savings, 1000), ignoring());
        // The field shows the current balance before anything is typed.
        EXPECT_EQ(page.balanceText(), "1,000.00");
        choose(page, c.kind);
        page.setValueText(c.value);
        if (c.kind == AccountEventType::interest)
            page.setBonusText(c.bonus);
        EXPECT_EQ(page.balanceText(), c.balance) << label(c.kind).toStdString() << " " << c.value;
        // The sync fills the field through the same setter a user's edit takes, so this proves
        // that its own writes are not counted as edits.
        EXPECT_FALSE(page.balanceEdited());
    }

    RecordEventModel shares(account(AccountType::shares, 10), ignoring());
    // Buy is preselected for shares, so 10 units become 12.5.
    shares.setValueText("2.5");
    EXPECT_EQ(shares.balanceText(), "12.5") << "units form";
    choose(shares, AccountEventType::sell);
    // The result is worked out from the 10 units held, not from the 12.5 shown before: 10 - 2.5 is
    // 7.5.
    EXPECT_EQ(shares.balanceText(), "7.5") << "a kind change syncs too";
}

TEST(RecordEventModel, BalanceAfterIsWhatTheAccountsOwnRuleLeaves)
{
    using T = AccountEventType;
    struct Case {
        AccountType type;
        T kind;
        const char *value, *bonus;
        const char* shown;
    };
    // Each row starts from 1,000, in money or in units. A dividend and a price update leave the
    // units as they are, and a negative amount lowers the balance, as with earnings of -20 giving
    // 980.00.
    const Case cases[] = {
        {AccountType::superannuation, T::earnings, "-20", "", "980.00"}, // a loss
        {AccountType::superannuation, T::earnings, "35.10", "", "1,035.10"},
        {AccountType::superannuation, T::contribution, "500", "", "1,500.00"},
        {AccountType::superannuation, T::fee, "12.5", "", "987.50"},
        {AccountType::savings, T::interest, "12.50", "0.75", "1,013.25"},
        {AccountType::savings, T::deposit, "-5", "", "995.00"},
        {AccountType::savings, T::rateChange, "5.1", "", "1,000.00"},
        {AccountType::shares, T::buy, "2.5", "", "1,002.5"},
        {AccountType::shares, T::sell, "2.5", "", "997.5"},
        {AccountType::shares, T::dividend, "40", "", "1,000"},
        {AccountType::shares, T::priceUpdate, "41.2", "", "1,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(label(c.kind).toStdString() + " " + c.value);
        // Kept apart from the page, so the replay below starts from the same state the page
        // computed from.
        const Account before = account(c.type, 1000);
        RecordEventModel page(before, ignoring());
        choose(page, c.kind);
        page.setValueText(c.value);
        // Set for every kind, which does no harm as the text is empty in all rows but one.
        page.setBonusText(c.bonus);
        EXPECT_EQ(page.balanceText(), c.shown);
        // Left as shown, the entry alone produces that figure when the history is replayed.
        const QList<AccountEvent> entries = page.entries();
        // A second entry would mean the untouched field was taken for a correction.
        EXPECT_EQ(entries.size(), 1);
        Account after = before;
        for (const AccountEvent& e : entries)
            after = after.applyEvent(e);
        // Compares the unrounded figures, so the page's arithmetic must agree with applyEvent
        // beyond the two decimals on show.
        EXPECT_DOUBLE_EQ(after.currentBalance(), page.computedBalance());
    }
}

TEST(RecordEventModel, FieldsSayNumberAsTypedAndABlockedSaveSaysWhy)
{
    using T = AccountEventType;
    struct Case {
        T kind;
        const char *value, *extra, *balance; // extra: the bonus for interest, else the price
        const char *valueMessage, *extraMessage, *balanceMessage;
        const char* blocked;
    };
    // Messages and the blocked reason follow different rules. An empty value or balance has no
    // message before Save is tried, yet it already blocks and gives a reason. Spaces in the bonus
    // count as empty and block nothing.
    const Case cases[] = {
        {T::interest, "", "", "1,000.00", "", "", "", "Base interest needs a number."},
        {T::interest, "12,5x", "", "1,000.00", "Number", "", "", "Base interest needs a number."},
        {T::interest, "10", "abc", "1,010.00", "", "Number", "", "Bonus interest must be a number or left empty."},
        {T::interest, "10", "", "", "", "", "", "Balance after needs a number."},
        {T::interest, "10", "", "ten", "", "", "Number", "Balance after needs a number."},
        {T::buy, "3", "4.2.0", "13", "", "Number", "", "Price each must be a number or left empty."},
        {T::balanceUpdate, "900", "", "x", "", "", "", ""}, // no balance field for this kind
        {T::interest, "10", " ", "1,010.00", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(label(c.kind).toStdString() + " '" + c.value + "' '" + c.extra + "' '" + c.balance + "'");
        // Only the buy row needs a holding; its 10 units plus 3 give the 13 in the balance column.
        const bool shares = c.kind == T::buy;
        RecordEventModel page(
            account(shares ? AccountType::shares : AccountType::savings, shares ? 10 : 1000), ignoring());
        choose(page, c.kind);
        page.setValueText(c.value);
        if (c.kind == T::interest)
            page.setBonusText(c.extra);
        else
            page.setPriceText(c.extra);
        // Set last, after the sync has run. Where the column equals the computed text, the setter
        // returns at once and the field does not count as edited.
        page.setBalanceText(c.balance);
        EXPECT_EQ(page.valueMessage(), c.valueMessage);
        EXPECT_EQ(c.kind == T::interest ? page.bonusMessage() : page.priceMessage(), c.extraMessage);
        EXPECT_EQ(page.balanceMessage(), c.balanceMessage);
        EXPECT_EQ(page.saveBlockedReason(), c.blocked);
        // Ties the two together: a page is valid exactly when it has no reason to give.
        EXPECT_EQ(page.valid(), QString(c.blocked).isEmpty());
    }

    // An empty required field says nothing until Save is tried.
    RecordEventModel untouched(account(AccountType::savings, 1000), ignoring());
    EXPECT_EQ(untouched.valueMessage(), "");
    EXPECT_EQ(untouched.shownBlockedReason(), "");
    // The refused save is what turns the messages on; nothing was typed before it.
    EXPECT_FALSE(QCoro::waitFor(untouched.save()));
    EXPECT_EQ(untouched.valueMessage(), "Number");
    EXPECT_EQ(untouched.shownBlockedReason(), "Base interest needs a number.");

    // Typed and taken back, or a balance typed over: the reason shows at once.
    RecordEventModel cleared(account(AccountType::savings, 1000), ignoring());
    cleared.setValueText("1");
    // The text is empty again, as on a new page, so the reason shows because the field was touched
    // and not because of what it holds.
    cleared.setValueText("");
    EXPECT_EQ(cleared.shownBlockedReason(), "Base interest needs a number.");
    RecordEventModel balanceTyped(account(AccountType::savings, 1000), ignoring());
    balanceTyped.setBalanceText("x");
    // Both the value and the balance fail to read here, and the value is named first.
    EXPECT_EQ(balanceTyped.shownBlockedReason(), "Base interest needs a number.");
}

TEST(RecordEventModel, TouchingTheBalanceFieldStopsTheSync)
{
    RecordEventModel page(account(AccountType::savings, 1000), ignoring());
    EXPECT_FALSE(page.hasChanges());
    page.balanceFieldChanged(); // the caret was placed in it
    EXPECT_TRUE(page.balanceEdited());
    EXPECT_TRUE(page.hasChanges());
    page.setValueText("10");
    // A sync still running would have shown 1,010.00.
    EXPECT_EQ(page.balanceText(), "1,000.00");

    RecordEventModel typed(account(AccountType::savings, 1000), ignoring());
    // The other way to stop the sync: new text through the setter, with no report from the field.
    typed.setBalanceText("1,500.00");
    typed.setValueText("10");
    EXPECT_EQ(typed.balanceText(), "1,500.00");
}

TEST(RecordEventModel, ValidNeedsEveryFigureToRead)
{
    struct Case {
        AccountEventType kind;
        const char *value, *extra, *balance;
        bool valid;
    };
    // What a kind does not use cannot make it invalid: "abc" as the price passes for a dividend
    // but not for a buy, and "x" as the balance passes for a balance update, which has no such
    // field.
    const Case cases[] = {
        {AccountEventType::interest, "10", "", "1,010.00", true},
        {AccountEventType::interest, "", "", "1,000.00", false},
        {AccountEventType::interest, "10", " ", "1,010.00", true},
        {AccountEventType::interest, "10", "abc", "1,010.00", false},
        {AccountEventType::interest, "10", "", "x", false},
        {AccountEventType::balanceUpdate, "900", "", "x", true},
        {AccountEventType::buy, "3", "", "13", true},
        {AccountEventType::buy, "3", "abc", "13", false},
        {AccountEventType::buy, "3", "4.20", "13", true},
        {AccountEventType::dividend, "3", "abc", "10", true},
    };
    for (const auto& c : cases) {
        // Both share kinds start from 10 units: buying 3 gives 13, while a dividend leaves 10.
        const bool shares = c.kind == AccountEventType::buy || c.kind == AccountEventType::dividend;
        RecordEventModel page(
            account(shares ? AccountType::shares : AccountType::savings, shares ? 10 : 1000), ignoring());
        choose(page, c.kind);
        page.setValueText(c.value);
        if (c.kind == AccountEventType::interest)
            page.setBonusText(c.extra);
        else
            page.setPriceText(c.extra);
        page.setBalanceText(c.balance);
        EXPECT_EQ(page.valid(), c.valid) << label(c.kind).toStdString() << " '" << c.value << "' '" << c.extra << "' '"
                                         << c.balance << "'";
    }
}

TEST(RecordEventModel, BuildsOneOrTwoEntries)
{
    struct Case {
        const char* name;
        AccountType type;
        AccountEventType kind;
        const char *value, *extra, *balance; // balance null: left as computed
        // What the first entry must carry. A rate change fills only the rate and a price update
        // only the price, so their amount stays empty.
        std::optional<double> amount, bonus, price, rate;
        // The amount of the second entry; empty means there must be only one.
        std::optional<double> adjustedTo;
    };
    using T = AccountEventType;
    const auto none = std::nullopt;
    // Interest of 10 on 1,000 computes 1,010. Typing 1,015.00 is 5 away and adds an update to
    // 1,015, while 1010.004 is only 0.004 away, below the limit of 0.005, and adds none.
    const Case cases[] = {
        {"interest as computed", AccountType::savings, T::interest, "10", "", nullptr, 10.0, none, none, none, none},
        {"interest with bonus", AccountType::savings, T::interest, "10", "0.5", nullptr, 10.0, 0.5, none, none, none},
        {"balance 5 higher", AccountType::savings, T::interest, "10", "", "1,015.00", 10.0, none, none, none, 1015.0},
        {"under half a cent", AccountType::savings, T::interest, "10", "", "1010.004", 10.0, none, none, none, none},
        {"balance update", AccountType::savings, T::balanceUpdate, "900", "", nullptr, 900.0, none, none, none, none},
        {"rate change", AccountType::savings, T::rateChange, "5.25", "", nullptr, none, none, none, 5.25, none},
        {"price update", AccountType::shares, T::priceUpdate, "41.2", "", nullptr, none, none, 41.2, none, none},
        {"buy without price", AccountType::shares, T::buy, "3", " ", nullptr, 3.0, none, none, none, none},
        {"buy with price", AccountType::shares, T::buy, "3", "4.20", nullptr, 3.0, none, 4.2, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordEventModel page(account(c.type, c.type == AccountType::shares ? 10 : 1000), ignoring());
        choose(page, c.kind);
        page.setValueText(c.value);
        if (c.kind == T::interest)
            page.setBonusText(c.extra);
        else
            page.setPriceText(c.extra);
        // With null the synced text stays in the field, so no second entry may appear.
        if (c.balance)
            page.setBalanceText(c.balance);
        // The padding shows that the note is trimmed before it reaches the entry.
        page.setNoteText("  from the statement ");
        const auto entries = page.entries();
        // An assertion, because the code below indexes the list and must not run on one that is
        // too short.
        ASSERT_EQ(entries.size(), c.adjustedTo ? 2 : 1);
        const auto& first = entries[0];
        EXPECT_EQ(first.type(), c.kind);
        EXPECT_EQ(first.amount(), c.amount);
        EXPECT_EQ(first.bonus(), c.bonus);
        EXPECT_EQ(first.price(), c.price);
        EXPECT_EQ(first.rate(), c.rate);
        EXPECT_EQ(first.note(), std::optional<QString>("from the statement"));
        EXPECT_EQ(first.date(), page.date());
        if (c.adjustedTo) {
            const auto& second = entries[1];
            EXPECT_EQ(second.type(), T::balanceUpdate);
            EXPECT_EQ(second.amount(), c.adjustedTo);
            // The text names the kind of the first entry. It can be fixed here because the only
            // row with an adjustment records interest.
            EXPECT_EQ(second.note(), std::optional<QString>("Adjusted with Interest"));
            EXPECT_EQ(second.date(), first.date());
            // Two entries from one press must still be two separate records.
            EXPECT_NE(second.id(), first.id());
        }
    }
}

TEST(RecordEventModel, ChangesAreTextsKindDateOrATouchedBalance)
{
    struct Case {
        const char* name;
        std::function<void(RecordEventModel&)> change;
    };
    // Each change on its own must be enough. Index 1 is another kind than the preselected one, and
    // the date only has to differ from the one the page opened with.
    const Case cases[] = {
        {"value", [](auto& p) { p.setValueText("1"); }},
        {"white space in the note", [](auto& p) { p.setNoteText(" "); }},
        {"kind", [](auto& p) { p.setKindIndex(1); }},
        {"only the date", [](auto& p) { p.setDate(DateTime::localMidnight(QDate(2024, 2, 29))); }},
    };
    for (const auto& c : cases) {
        RecordEventModel page(account(AccountType::savings, 1000), ignoring());
        // Rules out a page that reports changes from the start, which would make the check after
        // the change worthless.
        EXPECT_FALSE(page.hasChanges()) << c.name;
        c.change(page);
        EXPECT_TRUE(page.hasChanges()) << c.name;
    }
}

TEST(RecordEventModel, SaveHandsOverTheEntriesOrReportsTheFailure)
{
    QList<AccountEvent> recorded;
    RecordEventModel page(account(AccountType::savings, 1000), [&](QList<AccountEvent> entries) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        // Stored after the wait, so the list is filled only if save really waits for the action to
        // finish.
        recorded = entries;
    });
    page.setValueText("10");
    // The entry alone would give 1,010.00, so the typed 1,020.00 adds a balance update as the
    // second entry.
    page.setBalanceText("1,020.00");
    EXPECT_TRUE(QCoro::waitFor(page.save()));
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[1].amount(), std::optional(1020.0));

    RecordEventModel failing(account(AccountType::savings, 1000), [](QList<AccountEvent>) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("no accounts store");
    });
    failing.setValueText("10");
    // The exception ends inside save: the caller sees false and the wording goes to the failure
    // report.
    EXPECT_FALSE(QCoro::waitFor(failing.save()));
    // Not a save's failure: no words to add, the text only behind "Details".
    const auto report = ui::SolidWriteFailures::instance().takeReport();
    EXPECT_EQ(report.text, "Could not record the entry in your Pod.");
    EXPECT_EQ(report.details, "no accounts store");

    RecordEventModel invalid(account(AccountType::savings, 1000), ignoring());
    // Refused before the action is called, with the errors now switched on.
    EXPECT_FALSE(QCoro::waitFor(invalid.save()));
    EXPECT_TRUE(invalid.showErrors());
    EXPECT_TRUE(invalid.valueInvalid());
}

// Into a real state, as the page's command does: it records the entries, then its save waits
// until let go and fails or succeeds.
TEST(RecordEventModel, SavePressedAgainNeverRecordsTheEntryTwice)
{
    AppProvider state;
    // The same account goes into the state and the page, so the id used to record an entry finds
    // it there.
    const Account held = account(AccountType::savings, 1000);
    state.importAccounts({held});
    // These steer the save action from outside: open lets it go on, fail picks its end and calls
    // counts its runs. It holds them by reference, so they are declared before the page.
    bool open = false;
    bool fail = true;
    int calls = 0;
    RecordEventModel page(held, [&](QList<AccountEvent> entries) -> QCoro::Task<void> {
        // Counting and recording come before the first wait, so both have happened by the time
        // page.save() returns its task.
        ++calls;
        state.apply([&held, entries](AppProvider& s) {
            for (const AccountEvent& e : entries)
                s.recordEvent(held.id(), e);
        });
        // Keeps the save running for as long as the test needs to press again.
        while (!open)
            co_await QCoro::sleepFor(1ms);
        if (fail)
            throw std::runtime_error("the pod did not answer");
    });
    // Counts only what the page added, whatever events the account began with.
    const auto entriesHeld = [&] { return state.accounts().first().events().size() - held.events().size(); };
    page.setValueText("10");

    // A press while the save runs does nothing; the page says it is saving.
    QCoro::Task<bool> first = page.save();
    QCoro::Task<bool> second = page.save();
    EXPECT_TRUE(page.saving());
    // The second press was turned away before reaching the action.
    EXPECT_EQ(calls, 1);
    open = true;
    EXPECT_FALSE(QCoro::waitFor(std::move(first)));
    EXPECT_FALSE(QCoro::waitFor(std::move(second)));
    EXPECT_FALSE(page.saving());
    // The entry stays in the state although its save failed, which is why a repeated press could
    // record it twice.
    EXPECT_EQ(entriesHeld(), 1);
    // Empties the shared failure list, so this expected failure does not show up in a later test.
    while (!ui::SolidWriteFailures::instance().take().isEmpty()) { }

    // Pressed again after the failure with the same figures: the same entry, recorded once.
    fail = false;
    EXPECT_TRUE(QCoro::waitFor(page.save()));
    // The action did run again, so the unchanged count below comes from handing over the same
    // entries and not from skipping the save.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(entriesHeld(), 1);

    // Other figures are another entry.
    page.setValueText("11");
    EXPECT_TRUE(QCoro::waitFor(page.save()));
    EXPECT_EQ(entriesHeld(), 2);
}
