#include "app/screens/account_chart_model.h"
#include "app/screens/account_total_bar_model.h"
#include "app/screens/chart_palette.h"
#include "app/screens/charts_screen_model.h"
#include "app/services/exchange_service.h"

#include "ui_kit/tests/gtest_qt.h"
#include "ui_kit/theme/contrast.h"
#include "ui_kit/theme/solid_theme.h"

#include <QCoreApplication>
#include <QPolygonF>

#include <gtest/gtest.h>

using namespace tessary;
using K = AccountEventType;

namespace {

// Three months into the financial year 2025–26, so "since 1 July" leaves entries on both sides of
// the period's start.
const DateTime kNow = DateTime::fromLocal(QDate(2025, 10, 1), QTime(9, 0));

DateTime day(int y, int m, int d)
{
    return DateTime::fromLocal(QDate(y, m, d), QTime(10, 0));
}

Account account(
    QString name, AccountType type, QList<AccountEvent> entries, QString currency = "AUD", bool closed = false)
{
    Account a(AccountFields{.name = std::move(name),
        .type = type,
        .symbol = type == AccountType::shares ? std::optional<QString>("CBA.AX") : std::nullopt,
        .currency = std::move(currency),
        .isClosed = closed});
    return a.rebuilt(entries);
}

// Type and date given as arguments replace whatever the fields held.
AccountEvent entry(K type, DateTime date, AccountEventFields f = {})
{
    f.type = type;
    f.date = date;
    return AccountEvent(f);
}

// Savings from 2024, a holding bought in August 2025, a closed account and one in a currency
// without a rate.
QList<Account> portfolio()
{
    return {
        account("Saver", AccountType::savings,
            {entry(K::created, day(2024, 3, 1), {.amount = 10000}),
                entry(K::interest, day(2025, 6, 30), {.amount = 40}),
                entry(K::interest, day(2025, 7, 31), {.amount = 50, .bonus = 5}),
                entry(K::deposit, day(2025, 9, 1), {.amount = 1000})}),
        account("Shares", AccountType::shares,
            {entry(K::created, day(2025, 8, 1), {.amount = 10, .price = 100}),
                entry(K::priceUpdate, day(2025, 9, 15), {.price = 110}),
                entry(K::dividend, day(2025, 9, 20), {.amount = 30})}),
        account("Old", AccountType::savings, {entry(K::created, day(2024, 5, 1), {.amount = 777})}, "AUD", true),
        account("Rupiah", AccountType::transaction, {entry(K::created, day(2025, 8, 15), {.amount = 5000})}, "IDR"),
    };
}

// The series are computed on a worker thread: wait for the result on the event loop.
void settle(ChartsScreenModel& model)
{
    // Waiting blocks until an event arrives, so the loop does not spin. If a change came in during
    // the run, the model starts the next one before computing() can turn false, so this waits for
    // both.
    while (model.computing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The state is declared before the model because the model takes its address when constructed; it
// is also destroyed after it.
struct ChartsFixture : ::testing::Test {
    void SetUp() override
    {
        // The table belongs to the service, not to the fixture, so it is set anew for each test.
        // It has no IDR, which leaves the rupiah account without a value.
        ExchangeService::setRates(RateTable{{"USD", 0.65}});
        state.importAccounts(portfolio());
        state.setStartupPhase(StartupPhase::ready);
        model.setNow(kNow);
        settle(model);
    }
    AppProvider state;
    ChartsScreenModel model{&state};
};

} // namespace

// One rule for both screens: an account without entries or without a rate awaits, on Charts as
// on the Accounts bar; the legend lists only what is drawn.
TEST(ChartsAndAccounts, CountTheSameAccountsAwaitingAndDrawWhatTheyList)
{
    ExchangeService::setRates(RateTable{{"USD", 0.65}});
    AppProvider state;
    QList<Account> accounts = portfolio();
    accounts.append(account("Just opened", AccountType::shares, {}));
    state.importAccounts(accounts);
    state.setStartupPhase(StartupPhase::ready);
    ChartsScreenModel model{&state};
    model.setNow(kNow);
    settle(model);
    EXPECT_EQ(AccountTotals::of(state.openAccounts(), kNow).countText(), "4 accounts (2 awaiting prices/rates)");
    EXPECT_TRUE(model.totalSummary().endsWith("(2 awaiting prices/rates left out)"))
        << model.totalSummary().toStdString();
    QStringList legend;
    for (const QVariant& entry : model.legend())
        legend << entry.toMap().value("name").toString();
    EXPECT_FALSE(legend.contains(label(AccountType::transaction))) << "the rupiah account has no value in AUD";
    EXPECT_TRUE(legend.contains(label(AccountType::savings)));
}

TEST_F(ChartsFixture, SummariesSayTheTotalAndItsMoveOverThePeriod)
{
    // FY to date: 10,040 before 1 July; now 11,095 + 1,100 in shares; the rupiah has no rate.
    EXPECT_EQ(model.totalSummary(),
        QStringLiteral("Total A$12,195.00, up A$2,155.00 since 1 July (1 awaiting prices/rates left out)"));
    model.setPeriod(ChartsScreenModel::oneYear);
    EXPECT_EQ(model.totalSummary(),
        QStringLiteral("Total A$12,195.00, up A$2,195.00 since 1 Oct 2024 (1 awaiting prices/rates left out)"));
    model.setPeriod(ChartsScreenModel::all);
    EXPECT_EQ(model.totalSummary(),
        QStringLiteral("Total A$12,195.00, up A$12,195.00 since 1 Mar 2024 (1 awaiting prices/rates left out)"));

    // Interest and dividends by year, the current year so far.
    EXPECT_EQ(
        model.incomeSummary(), QStringLiteral("Interest and dividends: FY2025–26 to date A$85.00, FY2024–25 A$40.00"));
    QStringList bars;
    for (const QVariant& bar : model.bars())
        bars.append(bar.toMap().value("text").toString());
    EXPECT_EQ(bars,
        (QStringList{"FY2024–25 · Savings: A$40.00", "FY2025–26 · Savings: A$55.00", "FY2025–26 · Shares: A$30.00"}));
}

TEST_F(ChartsFixture, OpenAccountsDrawnAsBandsOrLinesGroupedByType)
{
    model.setPeriod(ChartsScreenModel::all);
    // The closed account is left out; one band per account, grouped by type.
    const auto groups = [&] {
        QList<std::pair<int, qsizetype>> out;
        for (const QVariant& shape : model.accountShapes())
            out.append({shape.toMap().value("color").toInt(), shape.toMap().value("paths").toList().size()});
        return out;
    };
    const int savings = 0, shares = 4, transaction = 2;
    // The rupiah, without a rate, adds nothing to the stack and draws no band.
    EXPECT_EQ(groups(), (QList<std::pair<int, qsizetype>>{{savings, 1}, {shares, 1}}));
    for (const QVariant& shape : model.accountShapes())
        EXPECT_TRUE(shape.toMap().value("filled").toBool());

    model.setStacked(false);
    // The savings line is unbroken; the rupiah, without a rate, draws nothing rather than a zero line.
    EXPECT_EQ(groups(), (QList<std::pair<int, qsizetype>>{{savings, 1}, {transaction, 0}, {shares, 1}}));

    // The total's line ends at the top of its last step, within the plot.
    const QVariantList total = model.totalLines();
    ASSERT_EQ(total.size(), 1);
    const QPolygonF line = total[0].value<QPolygonF>();
    EXPECT_NEAR(line.last().x(), model.plotSize().width(), 0.5);
    EXPECT_GE(line.last().y(), 0);
    EXPECT_LT(line.last().y(), line.first().y()); // it went up
}

// Every band stands 3:1 off the page and off each band it touches, in both schemes: measured on
// the colours the page fills the model's bands with, column by column where each band shows.
TEST(ChartsPalette, TouchingBandsAndThePageDifferByThreeToOne)
{
    ExchangeService::setRates(RateTable{{"USD", 0.65}});
    AppProvider state;
    QList<Account> accounts = portfolio();
    accounts.append(
        {account("Second saver", AccountType::savings, {entry(K::created, day(2024, 9, 1), {.amount = 3000})}),
            account("Term", AccountType::termDeposit, {entry(K::created, day(2025, 2, 1), {.amount = 5000})}),
            account("Everyday", AccountType::transaction, {entry(K::created, day(2024, 4, 1), {.amount = 2500})}),
            account("Offset", AccountType::offset, {entry(K::created, day(2024, 6, 1), {.amount = 8000})}),
            account("Super", AccountType::superannuation, {entry(K::created, day(2024, 3, 15), {.amount = 20000})}),
            account("Other", AccountType::other, {entry(K::created, day(2025, 1, 10), {.amount = 1500})})});
    state.importAccounts(accounts);
    state.setStartupPhase(StartupPhase::ready);
    ChartsScreenModel model{&state};
    model.setNow(kNow);
    model.setPeriod(ChartsScreenModel::all);
    settle(model);

    struct Band {
        QPolygonF polygon;
        int type;
        int shade;
    };
    QList<Band> bands;
    QMap<int, QList<int>> drawnShades;
    for (const QVariant& v : model.accountShapes()) {
        const QVariantMap shape = v.toMap();
        for (const QVariant& path : shape.value("paths").toList())
            bands.append({path.value<QPolygonF>(), shape.value("color").toInt(), shape.value("shade").toInt()});
        drawnShades[shape.value("color").toInt()].append(shape.value("shade").toInt());
    }
    ASSERT_EQ(drawnShades.size(), 7) << "every type draws a band";
    for (const QVariant& v : model.legend()) {
        const QVariantMap entry = v.toMap();
        QList<int> shades = drawnShades.value(entry.value("color").toInt());
        std::sort(shades.begin(), shades.end());
        EXPECT_EQ(entry.value("shades").value<QList<int>>(), shades) << entry.value("name").toString().toStdString();
    }
    EXPECT_EQ(model.legend().size(), drawnShades.size());

    for (const bool dark : {false, true}) {
        const ui::ColorScheme scheme = ui::ColorScheme::fromSeed(ui::SolidTheme::seedColor, dark);
        // What any portfolio relies on: every colour off the page (lines and bars too), and either
        // shade of any type off the other shade of any type.
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) {
                EXPECT_GE(ui::contrastRatio(ChartPalette::colour(a, 0, dark), ChartPalette::colour(b, 1, dark)), 3.0)
                    << a << " and " << b << ", dark " << dark;
                EXPECT_GE(ui::contrastRatio(ChartPalette::colour(a, b % 2, dark), scheme.background), 3.0);
            }
        int touching = 0;
        for (const Band& band : bands) {
            const QRgb colour = ChartPalette::colour(band.type, band.shade, dark);
            EXPECT_GE(ui::contrastRatio(colour, scheme.background), 3.0) << "type " << band.type << " dark " << dark;
            EXPECT_GE(ui::contrastRatio(colour, scheme.surface), 3.0) << "type " << band.type << " dark " << dark;
        }
        // A piece of a band runs along its top from left to right and back along its bottom; its
        // first column is the last of the piece before it, in that piece's shade.
        QMap<qint64, QList<std::tuple<double, double, QRgb>>> columns; // x → bottom, top (downwards), colour
        for (const Band& band : bands) {
            const qsizetype n = band.polygon.size() / 2;
            for (qsizetype c = 1; c < n; ++c) {
                const double top = band.polygon[c].y();
                const double bottom = band.polygon[2 * n - 1 - c].y();
                if (bottom - top > 0.5)
                    columns[qRound64(band.polygon[c].x() * 100)].append(
                        {bottom, top, ChartPalette::colour(band.type, band.shade, dark)});
            }
        }
        for (auto shown = columns.begin(); shown != columns.end(); ++shown) {
            std::sort(shown->begin(), shown->end(),
                [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
            for (qsizetype i = 1; i < shown->size(); ++i) {
                if (std::abs(std::get<0>(shown->at(i)) - std::get<1>(shown->at(i - 1))) > 0.5)
                    continue;
                ++touching;
                EXPECT_GE(ui::contrastRatio(std::get<2>(shown->at(i)), std::get<2>(shown->at(i - 1))), 3.0)
                    << "x " << shown.key() / 100.0 << ", bands " << i - 1 << " and " << i << ", dark " << dark;
            }
        }
        EXPECT_GT(touching, 2 * columns.size()) << "the fixture stacks bands on each other";
    }
}

TEST_F(ChartsFixture, FocusWalksTheStepsAndNamesTheEntryThatMovedTheTotal)
{
    EXPECT_FALSE(model.focusVisible());
    model.moveFocus(-1); // from nothing: the latest step
    EXPECT_EQ(model.focusText(), QStringLiteral("20 Sep 2025 — Total A$12,195.00 — Shares: Dividend $30.00"));
    model.moveFocus(-1);
    EXPECT_EQ(model.focusText(), QStringLiteral("15 Sep 2025 — Total A$12,195.00 — Shares: Price $110.00"));
    model.moveFocus(-100); // stops at the period's first step
    EXPECT_EQ(
        model.focusText(), QStringLiteral("31 Jul 2025 — Total A$10,095.00 — Saver: Interest $55.00 ($50.00 + $5.00)"));

    model.focusAt(model.plotSize().width()); // the right edge: the step in force now
    EXPECT_TRUE(model.focusText().startsWith(QStringLiteral("20 Sep 2025")));
    model.focusAt(0); // before the first step of the period: its first step
    EXPECT_TRUE(model.focusText().startsWith(QStringLiteral("31 Jul 2025")));
    model.clearFocus();
    EXPECT_FALSE(model.focusVisible());
}

TEST_F(ChartsFixture, ChangesWhileHiddenWaitUntilThePageIsShown)
{
    model.setActive(false);
    AccountEventFields deposit{.date = day(2025, 9, 25), .type = K::deposit, .amount = 5};
    state.recordEvent(state.accounts()[0].id(), AccountEvent(deposit));
    // Hidden, the model just notes that it is out of date: no computation starts and the old total
    // stays.
    EXPECT_FALSE(model.computing());
    EXPECT_TRUE(model.totalSummary().startsWith(QStringLiteral("Total A$12,195.00")));
    model.setActive(true);
    settle(model);
    // The deposit of 5 made while hidden: 12,195 + 5.
    EXPECT_TRUE(model.totalSummary().startsWith(QStringLiteral("Total A$12,200.00")));

    // Two changes during one computation end in the figures of the last.
    state.recordEvent(state.accounts()[0].id(), AccountEvent(deposit));
    // This one arrives while the first is being computed, so that result is dropped and a second
    // run counts both: 12,200 + 5 + 5.
    state.recordEvent(state.accounts()[0].id(), AccountEvent(deposit));
    settle(model);
    EXPECT_TRUE(model.totalSummary().startsWith(QStringLiteral("Total A$12,210.00")));
}

TEST(AccountChartModel, BalanceOrValueWithPriceAndTheNearestEntry)
{
    // An empty table is enough here: both accounts are in AUD and the texts show their own
    // currency.
    ExchangeService::setRates(RateTable{});
    const QList<Account> accounts = portfolio();
    AccountChartModel chart;
    chart.setAccount(accounts[0], {}, kNow);
    // The balance before 1 July was 10,040, and 11,095 − 10,040 = 1,055.
    EXPECT_EQ(chart.summary(), QStringLiteral("Balance $11,095.00, up $1,055.00 since 1 July"));
    EXPECT_EQ(chart.name(), QStringLiteral("Balance of Saver over time"));
    EXPECT_TRUE(chart.priceLines().isEmpty());
    EXPECT_EQ(chart.entryAt(0), accounts[0].events().first().id());
    EXPECT_EQ(chart.entryAt(chart.plotSize().width()), accounts[0].events().last().id());

    chart.setAccount(accounts[1], {}, kNow);
    // The holding was bought in August, so its whole value of 10 × 110 is the move since July.
    EXPECT_EQ(chart.summary(), QStringLiteral("Value $1,100.00, up $1,100.00 since 1 July; price $110.00"));
    EXPECT_EQ(chart.priceLines().size(), 1);
    EXPECT_FALSE(chart.priceTicks().isEmpty()); // the second axis

    // Taking the account away must clear the chart, and asking for an entry then gives an empty
    // id.
    chart.setAccount(std::nullopt, {}, kNow);
    EXPECT_FALSE(chart.hasData());
    EXPECT_TRUE(chart.entryAt(10).isEmpty());
}

TEST(ChartGeometry, StepLinesBreakAtGapsAndTicksCoverTheRange)
{
    // An instant is 10 pixels wide and a unit of value 10 high, so a value of 1 lies at y = 90 and
    // 5 at y = 50.
    const chart::Frame frame{0, 4, 0, 10, 40, 100};
    const std::vector<qint64> at{0, 1, 2, 3, 4};
    const QVariantList lines = chart::stepLines(frame, at, {1.0, 2.0, std::nullopt, 5.0, 5.0});
    ASSERT_EQ(lines.size(), 2);
    // The value 1 is held until x = 10, then drops straight to 80. The run ends at its last known
    // column and does not reach into the gap.
    EXPECT_EQ(lines[0].value<QPolygonF>(), QPolygonF({{0, 90}, {10, 90}, {10, 80}}));
    // Two equal values need no corner between them, so two points are enough.
    EXPECT_EQ(lines[1].value<QPolygonF>(), QPolygonF({{30, 50}, {40, 50}}));

    // An empty range still gets an axis from 0 to 1, and a negative low end is rounded outwards as
    // well.
    const struct {
        double lo, hi;
        double tickLo, tickHi;
    } cases[] = {{0, 415734.9, 0, 500000}, {0, 0, 0, 1}, {-120, 950, -250, 1000}, {0, 3.2, 0, 4}};
    for (const auto& c : cases) {
        const chart::Ticks t = chart::niceTicks(c.lo, c.hi, 5);
        EXPECT_DOUBLE_EQ(t.lo, c.tickLo) << c.hi;
        EXPECT_DOUBLE_EQ(t.hi, c.tickHi) << c.hi;
        // The count of 5 passed in is a target, so a few more ticks are accepted.
        EXPECT_LE(t.values.size(), 8u);
    }
    EXPECT_EQ(chart::compactMoney("A$", 415734.9), QStringLiteral("A$415.7k"));
    EXPECT_EQ(chart::compactMoney("A$", 1500000), QStringLiteral("A$1.5M"));
    // The minus sign stands before the prefix, as in the full amounts.
    EXPECT_EQ(chart::compactMoney("A$", -250), QStringLiteral("−A$250"));
}
