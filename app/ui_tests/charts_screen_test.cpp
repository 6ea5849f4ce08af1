/*
 * Drives the charts screen and the account history popup in a Quick window with mouse and keys,
 * and checks the texts that the models and items give. Both tests share one savings account from
 * saver(), held by an AppProvider that SetUp marks as ready. Each test builds its own model on the
 * stack and hands QML a raw pointer to it, so the screen has to be dropped at the end of the test
 * body, ahead of the model.
 */
#include "quick_fixture.h"

#include "app/screens/charts_screen_model.h"
#include "app/screens/history_models.h"

#include <QAccessible>

using namespace tessary;

namespace {

const QByteArray kCharts = R"(
import QtQuick
import Tessary.App
ChartsScreen {}
)";

const QByteArray kPopup = R"(
import QtQuick
import Tessary.App
Item {
    id: host
    required property AccountHistoryModel historyModel
    AccountHistory { model: host.historyModel }
}
)";

// Opens with 1,000 on 1 Jan 2024, then deposits 200, 300, 400, 500 and 600 on the first of
// February to June. That makes 1,000 at the start, 2,400 after May and 3,000 in the end, the
// totals the tests below look for.
Account saver()
{
    OpenAccountArgs args;
    args.name = "Rainy day";
    args.type = AccountType::savings;
    args.date = DateTime::localMidnight(QDate(2024, 1, 1));
    args.openingBalance = 1000;
    Account a = Account::open(args);
    for (int month = 2; month <= 6; ++month) {
        AccountEventFields deposit{.id = QStringLiteral("deposit-%1").arg(month),
            .date = DateTime::localMidnight(QDate(2024, month, 1)),
            .type = AccountEventType::deposit,
            .amount = 100.0 * month};
        // applyEvent hands back the changed account, so the result must be assigned for the
        // deposits to add up.
        a = a.applyEvent(AccountEvent(deposit));
    }
    return a;
}

// An object without an accessible interface gives an empty string, so it fails the comparison and
// no null is read.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString accessibleDescription(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Description) : QString();
}

} // namespace

class ChartsScreenTest : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        state = std::make_unique<AppProvider>();
        state->setStartupPhase(StartupPhase::ready);
        state->addAccount(saver());
    }
    void TearDown() override
    {
        screen.reset();
        QuickFixture::TearDown();
    }
    std::unique_ptr<AppProvider> state;
    std::unique_ptr<QQuickItem> screen;
};

TEST_F(ChartsScreenTest, PeriodChooserAndKeysWalkTheTotal)
{
    ChartsScreenModel model(state.get());
    screen.reset(load(kCharts, {{"screenModel", QVariant::fromValue<QObject*>(&model)}}));
    ASSERT_NE(screen, nullptr);
    // The figures are computed asynchronously, so nothing is read until the model is done and has
    // data.
    ASSERT_TRUE(waitUntil([&] { return !model.computing() && model.hasData(); }));

    // Every control and chart is named for a screen reader.
    const std::pair<const char*, QString> named[] = {{"chartsPeriod", "Period"}, {"chartsLayout", "Accounts"},
        {"totalChart", ChartsScreenModel::totalName()}, {"incomeChart", ChartsScreenModel::incomeName()}};
    for (const auto& [name, label] : named) {
        QQuickItem* item = findItem(screen.get(), name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(accessibleName(item), label) << name;
    }
    QQuickItem* total = findItem(screen.get(), "totalChart");
    EXPECT_EQ(accessibleDescription(total), model.totalSummary());

    // The history lies before this financial year: the period chooser takes in all of it.
    findItem(screen.get(), "chartsPeriod")->setProperty("currentIndex", 3);
    // Setting the property does not stand for a user's choice, so the signal is raised by hand
    // with the same index.
    QMetaObject::invokeMethod(findItem(screen.get(), "chartsPeriod"), "activated", Q_ARG(int, 3));
    EXPECT_EQ(model.period(), int(ChartsScreenModel::all));
    // The rise is the whole 3,000, not 2,000: the opening 1,000 counts as growth too.
    EXPECT_EQ(model.totalSummary(), QStringLiteral("Total A$3,000.00, up A$3,000.00 since 1 Jan 2024"));

    total->forceActiveFocus();
    // The first Left lands on the newest entry, 1 June. The next goes one entry back to 1 May,
    // where the total is 3,000 - 600 = 2,400.
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(model.focusText(), QStringLiteral("1 Jun 2024 — Total A$3,000.00 — Rainy day: Deposit $600.00"));
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_TRUE(model.focusText().startsWith(QStringLiteral("1 May 2024 — Total A$2,400.00")));
    QQuickItem* tip = findItem(window->contentItem(), "totalFocusMarker");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_TRUE(model.focusText().startsWith(QStringLiteral("1 Jan 2024 — Total A$1,000.00")));
    screen.reset(); // before its model
}

TEST_F(ChartsScreenTest, ClickingThePopupChartSelectsThatEntrysRow)
{
    AccountHistoryModel model(state.get(), state->accounts().first().id());
    screen.reset(load(kPopup, {{"historyModel", QVariant::fromValue<QObject*>(&model)}}));
    ASSERT_NE(screen, nullptr);
    QMetaObject::invokeMethod(screen->findChild<QObject*>(QStringLiteral("accountHistory")), "open");
    QObject* popup = openPopup("accountHistory");
    ASSERT_NE(popup, nullptr);
    QQuickItem* chart = findItem(window->contentItem(), "accountChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(accessibleName(chart), QStringLiteral("Balance of Rainy day over time"));
    auto* entries = findItem(window->contentItem(), "historyEntries");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->property("currentIndex").toInt(), -1);

    // The chart runs from the opening to now: its left edge is the opening, the newest row last.
    QQuickItem* plot = chart->childItems().first();
    // One pixel in from the edge keeps the click inside the plot. The point is mapped to the scene
    // because the mouse event is sent to the window.
    const QPoint left = plot->mapToScene(QPointF(1, plot->height() / 2)).toPoint();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, left);
    EXPECT_EQ(
        entries->property("currentIndex").toInt(), model.tileIndexOf(state->accounts().first().events().first().id()));
    // events() begins with the opening while the list ends with it, so the first event must match
    // the last row.
    EXPECT_EQ(entries->property("currentIndex").toInt(), int(model.tiles()->size()) - 1);
    screen.reset(); // before its model
}
