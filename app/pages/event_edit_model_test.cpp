#include "app/pages/event_edit_model.h"

#include "ui_kit/services/solid_write_failures.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

const DateTime kDay = DateTime::fromLocal(QDate(2025, 7, 5), QTime(10, 30));

AccountEvent entry(AccountEventType type, std::optional<double> amount, AccountEventFields more = {})
{
    more.type = type;
    more.date = kDay;
    more.amount = amount;
    return AccountEvent(more);
}

AccountEventFields with(std::optional<double> bonus, std::optional<double> price, std::optional<double> rate,
                        std::optional<QString> note = {})
{
    AccountEventFields f;
    f.bonus = bonus;
    f.price = price;
    f.rate = rate;
    f.note = note;
    return f;
}

Account account(AccountType type, const QString& currency = "AUD")
{
    AccountFields f;
    f.name = "Everyday";
    f.type = type;
    f.currency = currency;
    return Account(f);
}

EventEditModel page(const AccountEvent& e, AccountType type = AccountType::savings,
                    EventEditModel::SaveAction save = {})
{
    if (!save)
        save = [](AccountEvent) -> QCoro::Task<void> { co_return; };
    return EventEditModel(e, account(type), save, []() -> QCoro::Task<void> { co_return; });
}

} // namespace

TEST(EventEditModel, ShowsEachKindsFigureInItsOwnForm)
{
    struct Case {
        const char* what;
        AccountEvent e;
        AccountType type;
        QString value, bonus, price, rate, label, prefix;
    };
    const Case cases[] = {
        {"interest with bonus", entry(AccountEventType::interest, 12.5, with(0.75, {}, {})), AccountType::savings,
         "12.50", "0.75", "", "0.00", "Base interest", "$ "},
        {"rate change", entry(AccountEventType::rateChange, {}, with({}, {}, 4.5)), AccountType::savings, "4.50", "",
         "", "4.50", "New rate % p.a.", ""},
        {"price update", entry(AccountEventType::priceUpdate, {}, with({}, 1234.5, {})), AccountType::shares,
         "1,234.50", "", "1,234.50", "0.00", "New share price", "$ "},
        {"buy", entry(AccountEventType::buy, 10.125, with({}, 50, {})), AccountType::shares, "10.125", "", "50.00",
         "0.00", "Units bought", ""},
        {"dividend on shares", entry(AccountEventType::dividend, 55, {}), AccountType::shares, "55.00", "", "",
         "0.00", "Dividend received", "$ "},
        {"units held", entry(AccountEventType::balanceUpdate, 100, {}), AccountType::shares, "100", "", "", "0.00",
         "Units held", ""},
        {"new balance", entry(AccountEventType::balanceUpdate, 1000, {}), AccountType::savings, "1,000.00", "", "",
         "0.00", "New balance", "$ "},
        {"opening units", entry(AccountEventType::created, 40, with({}, 90, {})), AccountType::shares, "40", "",
         "90.00", "0.00", "Opening units", ""},
        {"opening balance", entry(AccountEventType::created, 2500, with({}, {}, 4.5)), AccountType::savings,
         "2,500.00", "", "", "4.50", "Opening balance", "$ "},
        {"no amount", entry(AccountEventType::fee, {}, {}), AccountType::superannuation, "0.00", "", "", "0.00",
         "Fee charged", "$ "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = page(c.e, c.type);
        EXPECT_EQ(p.valueText(), c.value);
        EXPECT_EQ(p.bonusText(), c.bonus);
        EXPECT_EQ(p.priceText(), c.price);
        EXPECT_EQ(p.rateText(), c.rate);
        EXPECT_EQ(p.valueLabel(), c.label);
        EXPECT_EQ(p.valuePrefix(), c.prefix);
        EXPECT_TRUE(p.valid());
        EXPECT_FALSE(p.hasChanges());
        EXPECT_FALSE(p.canSave());
    }
}

TEST(EventEditModel, KindChangesMoveOrClearTheFigures)
{
    struct Case {
        const char* what;
        AccountEvent e;
        AccountType type;
        AccountEventType to;
        QString bonus, price; // typed before saving; null leaves the field as it opened
        std::optional<double> amount, bonus_, price_, rate;
    };
    const auto interest = entry(AccountEventType::interest, 12.5, with(0.75, {}, {}));
    const auto buy = entry(AccountEventType::buy, 10, with({}, 50, {}));
    const Case cases[] = {
        {"deposit to fee keeps the amount", entry(AccountEventType::deposit, 100, {}), AccountType::savings,
         AccountEventType::fee, {}, {}, 100, {}, {}, {}},
        {"rate change to interest moves the figure", entry(AccountEventType::rateChange, {}, with({}, {}, 4.5)),
         AccountType::savings, AccountEventType::interest, {}, {}, 4.5, {}, {}, {}},
        {"interest to rate change moves it back", interest, AccountType::savings, AccountEventType::rateChange, {},
         {}, {}, {}, {}, 12.5},
        {"interest keeps its bonus", interest, AccountType::savings, AccountEventType::interest, {}, {}, 12.5, 0.75,
         {}, {}},
        {"a cleared bonus goes", interest, AccountType::savings, AccountEventType::interest, "  ", {}, 12.5, {}, {},
         {}},
        {"interest to deposit drops the bonus", interest, AccountType::savings, AccountEventType::deposit, {}, {},
         12.5, {}, {}, {}},
        {"buy to dividend clears the price", buy, AccountType::shares, AccountEventType::dividend, {}, {}, 10, {}, {},
         {}},
        {"buy to sell keeps the price", buy, AccountType::shares, AccountEventType::sell, {}, {}, 10, {}, 50, {}},
        {"a price with a thousands separator", buy, AccountType::shares, AccountEventType::buy, {}, "1,234.56", 10,
         {}, 1234.56, {}},
        {"buy to price update makes the figure the price", buy, AccountType::shares, AccountEventType::priceUpdate,
         {}, {}, {}, {}, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = page(c.e, c.type);
        p.setKind(c.to);
        if (!c.bonus.isNull())
            p.setBonusText(c.bonus);
        if (!c.price.isNull())
            p.setPriceText(c.price);
        ASSERT_TRUE(p.valid());
        const AccountEvent out = p.changedEntry();
        EXPECT_EQ(out.id(), c.e.id());
        EXPECT_EQ(out.type(), c.to);
        EXPECT_EQ(out.amount(), c.amount);
        EXPECT_EQ(out.bonus(), c.bonus_);
        EXPECT_EQ(out.price(), c.price_);
        EXPECT_EQ(out.rate(), c.rate);
    }
}

TEST(EventEditModel, AFeeMadeFromADepositIsSubtractedOnReplay)
{
    const auto opening = entry(AccountEventType::created, 1000, {});
    auto deposit = AccountEvent(AccountEventFields{{}, kDay.addSecs(60), AccountEventType::deposit, 100});
    const Account before = account(AccountType::savings).rebuilt({opening, deposit});
    ASSERT_EQ(before.currentBalance(), 1100);
    auto p = page(deposit);
    p.setKind(AccountEventType::fee);
    EXPECT_EQ(before.rebuilt({opening, p.changedEntry()}).currentBalance(), 900);
}

TEST(EventEditModel, TheOpeningEntryKeepsItsKindAndTakesItsRate)
{
    auto p = page(entry(AccountEventType::created, 2500, with(1.0, 2.0, 4.5, "first")));
    EXPECT_TRUE(p.isCreated());
    EXPECT_EQ(p.kindLabel(), "Opened");
    p.setKind(AccountEventType::deposit);
    EXPECT_EQ(p.kind(), AccountEventType::created);

    p.setValueText("3,000");
    p.setRateText("5.1");
    p.setNoteText("   ");
    const AccountEvent out = p.changedEntry();
    EXPECT_EQ(out.type(), AccountEventType::created);
    EXPECT_EQ(out.amount(), std::optional(3000.0));
    EXPECT_EQ(out.rate(), std::optional(5.1));
    EXPECT_EQ(out.bonus(), std::optional(1.0)); // untouched
    EXPECT_EQ(out.price(), std::optional(2.0));
    EXPECT_EQ(out.note(), std::nullopt);

    p.setRateText("five");
    EXPECT_TRUE(p.rateInvalid());
    EXPECT_FALSE(p.valid());
}

TEST(EventEditModel, ValidityFollowsTheFieldsTheKindShows)
{
    struct Case {
        const char* what;
        AccountEventType kind;
        AccountType type;
        QString value, bonus, price;
        bool valid;
    };
    const Case cases[] = {
        {"value must read", AccountEventType::deposit, AccountType::savings, "12,5x", "", "", false},
        {"blank value", AccountEventType::deposit, AccountType::savings, "", "", "", false},
        {"blank bonus", AccountEventType::interest, AccountType::savings, "1", " ", "", true},
        {"bad bonus", AccountEventType::interest, AccountType::savings, "1", "0.7.5", "", false},
        {"hidden bonus is not checked", AccountEventType::deposit, AccountType::savings, "1", "x", "", true},
        {"blank price", AccountEventType::buy, AccountType::shares, "1", "", "", true},
        {"bad price", AccountEventType::sell, AccountType::shares, "1", "", "abc", false},
        {"hidden price is not checked", AccountEventType::dividend, AccountType::shares, "1", "", "abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = page(entry(c.kind, 5, {}), c.type);
        p.setValueText(c.value);
        p.setBonusText(c.bonus);
        p.setPriceText(c.price);
        EXPECT_EQ(p.valid(), c.valid);
        EXPECT_EQ(p.canSave(), c.valid);
    }
}

TEST(EventEditModel, ChangesAreComparedWithTheOpeningTexts)
{
    auto p = page(entry(AccountEventType::interest, 12.5, with(0.75, {}, {}, "q3")));
    p.setValueText("12.505");
    EXPECT_TRUE(p.hasChanges());
    p.setValueText("12.50");
    EXPECT_FALSE(p.hasChanges());
    p.setNoteText("q3 "); // no trimming
    EXPECT_TRUE(p.hasChanges());
    p.setNoteText("q3");
    p.setKind(AccountEventType::deposit);
    EXPECT_TRUE(p.hasChanges());
    p.setKind(AccountEventType::interest);
    EXPECT_FALSE(p.hasChanges());

    p.setDate(kDay.addSecs(-86400)); // only the date
    EXPECT_TRUE(p.canSave());
    EXPECT_EQ(p.changedEntry().date(), kDay.addSecs(-86400));
}

TEST(EventEditModel, SaveHandsOverTheChangedEntryOrReportsTheFailure)
{
    std::optional<AccountEvent> saved;
    auto ok = page(entry(AccountEventType::deposit, 100, {}), AccountType::savings, [&](AccountEvent e) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        saved = e;
    });
    ok.setNoteText("  from savings ");
    EXPECT_TRUE(QCoro::waitFor(ok.save()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->note(), std::optional<QString>("from savings"));

    auto failing = page(entry(AccountEventType::deposit, 100, {}), AccountType::savings, [](AccountEvent) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("Exception: Not logged in");
    });
    failing.setValueText("120");
    EXPECT_FALSE(QCoro::waitFor(failing.save()));
    EXPECT_EQ(ui::SolidWriteFailures::instance().take(), "Could not save the entry to your Pod.\n\nException: Not logged in");
    EXPECT_EQ(failing.valueText(), "120"); // everything typed stays

    auto invalid = page(entry(AccountEventType::deposit, 100, {}));
    invalid.setValueText("x");
    EXPECT_FALSE(QCoro::waitFor(invalid.save()));
}
