/*
 * Drives EventEditModel through its setters, as a page would, and checks the texts, the messages
 * and the entry that changedEntry() builds. The helpers make a small account, an entry and a model
 * whose actions do nothing, so no pod is needed. Two table tests cover how figures open and how
 * they move between kinds; the others cover the opening entry, the date, blocked saves, the delete
 * question and a failing save.
 */
#include "app/pages/event_edit_model.h"

#include "app/services/pod_save_error.h"
#include "ui_kit/services/solid_write_failures.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary;
using namespace std::chrono_literals;
using T = AccountEventType;

namespace {

// Only the type varies between tests, since it decides the kinds offered and whether figures are
// units or money.
Account account(AccountType type)
{
    AccountFields f;
    f.name = "Bonus Saver";
    f.type = type;
    f.currentBalance = 1000;
    return Account(f);
}

// The optional figures go in the order amount, bonus, price, rate, and {} leaves one out:
// entry(T::rateChange, {}, {}, {}, 4.5) sets the rate alone.
AccountEvent entry(T type, std::optional<double> amount, std::optional<double> bonus = {},
    std::optional<double> price = {}, std::optional<double> rate = {}, std::optional<QString> note = {})
{
    AccountEventFields f;
    f.id = QStringLiteral("e-1");
    f.date = DateTime::localMidnight(QDate(2025, 7, 5));
    f.type = type;
    f.amount = amount;
    f.bonus = bonus;
    f.price = price;
    f.rate = rate;
    f.note = note;
    return AccountEvent(f);
}

// Both actions finish at once without an error, so a false from save() on this page means that the
// form itself refused.
std::unique_ptr<EventEditModel> page(const AccountEvent& e, AccountType type = AccountType::savings)
{
    return std::make_unique<EventEditModel>(
        e, account(type), [](AccountEvent) -> QCoro::Task<void> { co_return; },
        []() -> QCoro::Task<void> { co_return; });
}

// Finds the kind by its label, as a user picks it. A kind that is not offered gives index -1,
// which setKindIndex() ignores, so the page keeps its old kind and the type check in the table
// test fails.
void choose(EventEditModel& p, T kind)
{
    p.setKindIndex(static_cast<int>(p.kindLabels().indexOf(label(kind))));
}

} // namespace

TEST(EventEditModel, OpensWithTheEntrysFiguresAsText)
{
    struct Case {
        const char* name;
        AccountEvent e;
        AccountType type;
        QString value, bonus, price, rate;
    };
    // The price update shows 1,234.50 twice because its main figure and the price field both come
    // from the entry's price. Rate text is filled for each kind, as "0.00" when the entry has
    // none, although only the opening entry uses it.
    const Case cases[] = {
        {"interest with bonus", entry(T::interest, 12.5, 0.75), AccountType::savings, "12.50", "0.75", "", "0.00"},
        {"rate change", entry(T::rateChange, {}, {}, {}, 4.5), AccountType::savings, "4.50", "", "", "4.50"},
        {"price update", entry(T::priceUpdate, {}, {}, 1234.5), AccountType::shares, "1,234.50", "", "1,234.50",
            "0.00"},
        {"buy", entry(T::buy, 3.25, {}, 41.2), AccountType::shares, "3.25", "", "41.20", "0.00"},
        {"units held", entry(T::balanceUpdate, 1200), AccountType::shares, "1,200", "", "", "0.00"},
        {"dividend", entry(T::dividend, 12), AccountType::shares, "12.00", "", "", "0.00"},
        {"deposit", entry(T::deposit, 1200), AccountType::savings, "1,200.00", "", "", "0.00"},
        {"absent figure", entry(T::fee, {}), AccountType::savings, "0.00", "", "", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = page(c.e, c.type);
        EXPECT_EQ(p->valueText(), c.value);
        EXPECT_EQ(p->bonusText(), c.bonus);
        EXPECT_EQ(p->priceText(), c.price);
        EXPECT_EQ(p->rateText(), c.rate);
        // Holds only while the starting texts are copied from the same formatted fields; comparing
        // with the raw figures could report a change here.
        EXPECT_FALSE(p->hasChanges()) << "changing nothing leaves Save disabled";
    }
}

TEST(EventEditModel, KindChangesClearOrMoveFigures)
{
    struct Case {
        const char* name;
        AccountEvent e;
        AccountType type;
        T to;
        std::function<void(EventEditModel&)> edit;
        std::optional<double> amount, bonus, price, rate;
    };
    const auto none = std::nullopt;
    const auto keep = [](EventEditModel&) {};
    // The value text stays as it is when the kind changes, and values() files it under the new
    // kind. A rate change of 4.5 opens as "4.50", so turned into interest it gives amount 4.5 and
    // no rate. Bonus and price texts also stay in the form but are dropped when the new kind does
    // not show them.
    const Case cases[] = {
        {"deposit to fee keeps the amount", entry(T::deposit, 50), AccountType::savings, T::fee, keep, 50.0, none, none,
            none},
        {"rate change to interest moves the figure", entry(T::rateChange, {}, {}, {}, 4.5), AccountType::savings,
            T::interest, keep, 4.5, none, none, none},
        {"interest to rate change", entry(T::interest, 12.5, 0.75), AccountType::savings, T::rateChange, keep, none,
            none, none, 12.5},
        {"clearing the bonus removes it", entry(T::interest, 12.5, 0.75), AccountType::savings, T::interest,
            [](EventEditModel& p) { p.setBonusText(" "); }, 12.5, none, none, none},
        {"buy to dividend clears the price", entry(T::buy, 3, {}, 41.2), AccountType::shares, T::dividend, keep, 3.0,
            none, none, none},
        {"buy to price update", entry(T::buy, 3, {}, 41.2), AccountType::shares, T::priceUpdate, keep, none, none, 3.0,
            none},
        {"typed price", entry(T::sell, 3), AccountType::shares, T::sell,
            [](EventEditModel& p) { p.setPriceText("1,234.56"); }, 3.0, none, 1234.56, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = page(c.e, c.type);
        // The kind is chosen before the edit runs, so the edit acts on the form as the new kind
        // shows it.
        choose(*p, c.to);
        c.edit(*p);
        const AccountEvent changed = p->changedEntry();
        EXPECT_EQ(changed.type(), c.to);
        // The id must survive the change, since the result stands for the same entry.
        EXPECT_EQ(changed.id(), c.e.id());
        EXPECT_EQ(changed.amount(), c.amount);
        EXPECT_EQ(changed.bonus(), c.bonus);
        EXPECT_EQ(changed.price(), c.price);
        EXPECT_EQ(changed.rate(), c.rate);
    }
}

TEST(EventEditModel, OpeningEntryChangesFigureRateAndDateOnly)
{
    // Each figure has a different value, so one landing in the wrong field would show up below.
    auto p = page(entry(T::created, 5000, 1.0, 2.0, 4.0, QString("first")));
    EXPECT_TRUE(p->isCreated());
    EXPECT_TRUE(p->kindLabels().isEmpty()) << "its kind cannot change";
    EXPECT_EQ(p->valueLabel(), "Opening balance");
    EXPECT_TRUE(p->deleteTip().contains("cannot be deleted"));
    p->setValueText("5,500");
    // The value still reads as a number, so only the rate check that this class adds can make the
    // form invalid.
    p->setRateText("abc");
    EXPECT_FALSE(p->valid());
    p->setRateText("4.25");
    // Spaces are trimmed to nothing, which clears the stored note "first" rather than keeping it.
    p->setNoteText("  ");
    const auto changed = p->changedEntry();
    EXPECT_EQ(changed.type(), T::created);
    EXPECT_EQ(changed.amount(), std::optional(5500.0));
    EXPECT_EQ(changed.rate(), std::optional(4.25));
    // The opening entry's bonus and price get no patch, so the copy keeps them even though this
    // kind does not show those fields.
    EXPECT_EQ(changed.bonus(), std::optional(1.0)) << "untouched";
    EXPECT_EQ(changed.price(), std::optional(2.0)) << "untouched";
    EXPECT_EQ(changed.note(), std::nullopt) << "a blank note is cleared";

    auto shares = page(entry(T::created, 10), AccountType::shares);
    EXPECT_EQ(shares->valueLabel(), "Opening units");
    EXPECT_EQ(shares->valuePrefix(), "");
}

TEST(EventEditModel, OnlyTheDateChangedEnablesSave)
{
    auto p = page(entry(T::deposit, 50));
    EXPECT_FALSE(p->hasChanges());
    // One day after the date that entry() sets. All texts stay as they were, so the date
    // comparison alone must report the change.
    p->setDate(DateTime::localMidnight(QDate(2025, 7, 6)));
    EXPECT_TRUE(p->hasChanges());
    EXPECT_EQ(p->dateText(), "6 Jul 2025");
    EXPECT_EQ(p->changedEntry().date(), DateTime::localMidnight(QDate(2025, 7, 6)));
}

TEST(EventEditModel, ABlockedSaveSaysWhyAndFieldsSayNumberAsTyped)
{
    auto p = page(entry(T::interest, 12.5, 0.75));
    EXPECT_EQ(p->saveBlockedReason(), "Nothing has changed yet.");
    // Two decimal points do not read as a number. The bonus is optional, so its message appears at
    // once, without a save being tried.
    p->setBonusText("0.7.5");
    EXPECT_EQ(p->bonusMessage(), "Number");
    EXPECT_EQ(p->saveBlockedReason(), "Bonus interest must be a number or left empty.");
    p->setBonusText("");
    EXPECT_EQ(p->saveBlockedReason(), "") << "a cleared bonus is a change that may be saved";
    // An empty required field blocks Save straight away, but its own message waits until a save
    // has been tried.
    p->setValueText("");
    EXPECT_EQ(p->valueMessage(), "") << "not before Save is tried";
    EXPECT_EQ(p->saveBlockedReason(), "Base interest needs a number.");
    // The refused save turns on _showErrors, so the same empty value now gives "Number". The save
    // action is not reached.
    EXPECT_FALSE(QCoro::waitFor(p->save()));
    EXPECT_EQ(p->valueMessage(), "Number");

    auto opening = page(entry(T::created, 5000, {}, {}, 4.0));
    EXPECT_EQ(opening->shownBlockedReason(), "") << "a page just opened says nothing";
    // Typing a rate also marks the form as touched, so from here shownBlockedReason() gives the
    // same text as saveBlockedReason().
    opening->setRateText("4,5%");
    EXPECT_EQ(opening->rateMessage(), "Number");
    EXPECT_EQ(opening->saveBlockedReason(), "Rate % p.a. needs a number.");
    EXPECT_EQ(opening->shownBlockedReason(), "Rate % p.a. needs a number.");
    EXPECT_EQ(page(entry(T::deposit, 1))->rateMessage(), "") << "only the opening entry has a rate field";
}

TEST(EventEditModel, DeleteQuestionNamesTheEntry)
{
    auto p = page(entry(T::interest, 12.5));
    EXPECT_EQ(p->deleteQuestion(),
        "Delete \"Interest $12.50\"? The account balance and rate will be recomputed from the remaining history.");
    EXPECT_TRUE(p->deleteTip().contains("Delete this history entry"));
}

TEST(EventEditModel, SaveReportsAFailedSave)
{
    EventEditModel p(
        entry(T::deposit, 50), account(AccountType::savings),
        [](AccountEvent) -> QCoro::Task<void> {
            // The wait makes the action fail after it has suspended, so the exception must travel
            // back through co_await to the catch in save().
            co_await QCoro::sleepFor(1ms);
            throw PodSaveError(SaveFailure{SaveFailure::Kind::refused, "HTTP 403", {}});
        },
        []() -> QCoro::Task<void> { co_return; });
    // The new figure reads as a number, so the form lets the save through and the false below
    // comes from the failing action.
    p.setValueText("60");
    EXPECT_FALSE(QCoro::waitFor(p.save()));
    // save() itself answers only false; the reason is found in the shared SolidWriteFailures
    // instance.
    const auto report = ui::SolidWriteFailures::instance().takeReport();
    // The first sentence is the one save() passes in, followed by wording for the refusal; the raw
    // "HTTP 403" is kept apart in the details.
    EXPECT_EQ(report.text,
        "Could not save the entry to your Pod.\n\nYour pod did not take the change. It is kept here and will be saved with your next one.");
    EXPECT_EQ(report.details, "HTTP 403");
}
