/*
 * Walks the history screen from a search without matches to deleting an entry on its edit page,
 * and checks that the deletion reaches the account, the list and the store. SetUp puts one account
 * with two events into an AppProvider over a counting store, then builds the model and the screen
 * on top. List updates and saves are asynchronous, so each stage waits for its result before the
 * next click.
 */
#include "quick_fixture.h"

#include "app/screens/history_models.h"

#include <QCoro/QCoroTimer>

using namespace tessary;

namespace {

class FakeStore : public AccountsStore {
public:
    int saves = 0;
    QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(QList<Account>()); }
    // Counts the call before it suspends, so a count of 1 means that a save has begun, not that it
    // has ended. The empty result reports no failure.
    QCoro::Task<SaveResult> saveAccounts(QList<Account>) override
    {
        ++saves;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return std::nullopt;
    }
};

const QByteArray kHost = R"(
import QtQuick
import Tessary.App
HistoryScreen {}
)";

} // namespace

// The members are declared in order of dependence: the model points to the state and the screen to
// the model. C++ destroys them in reverse, so no user outlives what it uses.
class HistoryScreenTest : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        store = std::make_shared<FakeStore>();
        state = std::make_unique<AppProvider>(store);
        state->setStartupPhase(StartupPhase::ready);
        OpenAccountArgs args;
        args.name = "Rainy day";
        args.type = AccountType::savings;
        args.date = DateTime::localMidnight(QDate(2024, 1, 1));
        args.openingBalance = 1000;
        Account a = Account::open(args);
        AccountEventFields interest;
        interest.date = DateTime::localMidnight(QDate(2025, 8, 1));
        interest.type = AccountEventType::interest;
        interest.amount = 3.5;
        interest.id = QStringLiteral("interest-1");
        state->addAccount(a.applyEvent(AccountEvent(interest)));
        model = std::make_unique<HistoryScreenModel>(state.get());
        screen.reset(load(kHost, {{"screenModel", QVariant::fromValue<QObject*>(model.get())}}));
        ASSERT_NE(screen, nullptr);
        // The rows appear some time after loading, and the test needs this one to click on.
        ASSERT_TRUE(waitUntil([&] { return findItem(screen.get(), "event_interest-1") != nullptr; }));
    }

    void TearDown() override
    {
        waitUntil([&] { return !model->updating(); }); // no pass left running on the pool
        screen.reset();
        QuickFixture::TearDown();
    }

    std::shared_ptr<FakeStore> store;
    std::unique_ptr<AppProvider> state;
    std::unique_ptr<HistoryScreenModel> model;
    std::unique_ptr<QQuickItem> screen;
};

TEST_F(HistoryScreenTest, SearchThenDeleteAnEntryFromItsEditPage)
{
    click(screen.get(), "historySearchField");
    for (char c : QByteArray("zzz"))
        QTest::keyClick(window.get(), c);
    auto* empty = findItem(window->contentItem(), "historyEmptyMessage");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(waitUntil([&] { return empty->isVisible(); })) << "the search runs on the pool";
    EXPECT_EQ(empty->property("text").toString(), "No history matches your search.");
    click(screen.get(), "historyClearButton");
    // Both conditions matter: the cleared search must have finished, and the opening and the
    // interest must both be back.
    ASSERT_TRUE(waitUntil([&] { return !model->updating() && model->tiles()->size() == 2; }));

    // The wait above looks at the model only; this runs the event loop a little longer before a
    // row item is clicked.
    QTest::qWait(50);
    click(screen.get(), "event_interest-1");
    QObject* edit = openPopup("eventEditPage");
    ASSERT_NE(edit, nullptr);
    click(edit, "deleteButton");
    QObject* confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return model->tiles()->size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return store->saves == 1; })) << "the delete saves the pod";
    // Only the opening is left once the interest has gone.
    EXPECT_EQ(state->accounts().first().events().size(), 1);
}
