/*
 * Drives the accounts screen in a real window, with mouse clicks and key presses, and checks both
 * what it shows and what happens to the state behind it. The screen reads from a model over an
 * AppProvider, which saves through a fake store that can be told to fail. Tiles, popups and saves
 * follow an action only after the event loop has run, so checks on them wait for a condition
 * before they look. Screen parts are found by name.
 */
#include "quick_fixture.h"

#include "app/screens/accounts_screen_model.h"
#include "platform/run_sync.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

using namespace tessary;

namespace {

// Stands in for the real storage and keeps nothing: it counts the saves and answers each with
// success or with the failure a test has set.
class FakeStore : public AccountsStore {
public:
    // While set, saves fail with this text as their details; reset it to let them succeed again.
    std::optional<QString> error;
    int saves = 0;

    QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(QList<Account>()); }
    QCoro::Task<SaveResult> saveAccounts(QList<Account>) override
    {
        ++saves;
        // Suspends the save so that it finishes from the event loop, not inside the call that
        // started it. The error is read after the pause, so what counts is its value when the save
        // ends.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (error)
            co_return SaveFailure{SaveFailure::Kind::refused, *error, {}};
        co_return std::nullopt;
    }
};

// An account opened with 1000 at a rate of 4, the figures that later show as "$1,000.00" and
// "4.00% p.a.". Only a shares account gets an opening price.
Account account(QString name, AccountType type)
{
    OpenAccountArgs args;
    args.name = std::move(name);
    args.type = type;
    args.date = DateTime::localMidnight(QDate(2024, 1, 1));
    args.openingBalance = 1000;
    args.openingRate = 4;
    if (type == AccountType::shares)
        args.openingPrice = 10;
    return Account::open(args);
}

// Whether some item under `root` shows exactly this text.
bool showsText(QQuickItem* root, const QString& text)
{
    // Lets callers pass the result of a failed lookup, such as a tile not made yet, straight from
    // a waiting loop.
    if (!root)
        return false;
    // An item without a text property gives an empty string here, so searching for an empty text
    // would match nearly anything. Hidden items do not count, because a label may keep its old
    // text while it is not shown.
    if (root->isVisible() && root->property("text").toString() == text)
        return true;
    for (QQuickItem* child : root->childItems())
        if (showsText(child, text))
            return true;
    return false;
}

const QByteArray kHost = R"(
import QtQuick
import Tessary.App
AccountsScreen {}
)";

} // namespace

// Gives each test a loaded screen with two open accounts, "Rainy day" (savings) and "Index fund"
// (shares), neither of them saved yet. The model holds a plain pointer to the state, and the
// screen one to the model, so the members are declared in the order store, state, model, screen
// and are destroyed in reverse.
class AccountsScreenTest : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        store = std::make_shared<FakeStore>();
        state = std::make_unique<AppProvider>(store);
        state->setStartupPhase(StartupPhase::ready);
        state->addAccount(account("Rainy day", AccountType::savings));
        state->addAccount(account("Index fund", AccountType::shares));
        model = std::make_unique<AccountsScreenModel>(state.get());
        screen.reset(load(kHost, {{"screenModel", QVariant::fromValue<QObject*>(model.get())}}));
        ASSERT_NE(screen, nullptr);
        // The list makes its tiles when it next lays out.
        ASSERT_TRUE(waitUntil([&] { return item("tile_Rainy day") != nullptr; }));
    }

    // The screen goes first, while the model it reads from and the window it is shown in still
    // exist.
    void TearDown() override
    {
        screen.reset();
        QuickFixture::TearDown();
    }

    QQuickItem* item(const QString& name) { return findItem(window->contentItem(), name); }

    // The button is looked up inside the tile because its name does not say which account it
    // belongs to. The click is sent to the window, so the button's centre is first mapped to scene
    // coordinates. A failed ASSERT leaves only this helper, not the test.
    void deleteTile(const QString& name)
    {
        auto* tile = item("tile_" + name);
        ASSERT_NE(tile, nullptr);
        auto* button = findItem(tile, "deleteButton");
        ASSERT_NE(button, nullptr);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    std::shared_ptr<FakeStore> store;
    std::unique_ptr<AppProvider> state;
    std::unique_ptr<AccountsScreenModel> model;
    std::unique_ptr<QQuickItem> screen;
};

TEST_F(AccountsScreenTest, DeletingAnAccountNeedsConfirmation)
{
    deleteTile("Rainy day");
    QObject* confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("title").toString(), "Delete account?");
    EXPECT_EQ(confirm->property("text").toString(),
        "Delete \"Rainy day\" and its entire history? Consider marking it Closed instead to keep the history.");
    click(confirm, "cancelButton");
    // Gives a wrong delete or save time to show itself, since something that must not happen
    // cannot be waited for. The fake save takes about a millisecond, so 300 is ample.
    QTest::qWait(300);
    EXPECT_EQ(state->accounts().size(), 2);
    EXPECT_EQ(store->saves, 0);

    // Set before the delete, so that the save it starts is the one that fails.
    store->error = "HTTP 500";
    deleteTile("Rainy day");
    confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirmButton");
    // The account leaves the state whether or not the save succeeds; the failure shows up only in
    // the dialog checked next.
    ASSERT_TRUE(waitUntil([&] { return state->accounts().size() == 1; }));
    QObject* failed = openPopup("messageDialog");
    ASSERT_NE(failed, nullptr) << "a failed save after a delete shows the save-failed dialog";
    EXPECT_EQ(failed->property("title").toString(), "Save failed");
    EXPECT_EQ(failed->property("text").toString(),
        "Could not save to your Pod.\n\nYour pod did not take the change. It is kept here and will be saved with your next one.");
    EXPECT_EQ(failed->property("details").toString(), "HTTP 500");
    EXPECT_EQ(item("tile_Rainy day"), nullptr) << "the account stays deleted in memory";
}

// At every width the columns of all tiles line up, and a name or description is cut only when
// nothing else can give way: the change column is hidden and no column is wider than its widest text.
TEST_F(AccountsScreenTest, TileColumnsLineUpAndCutNamesOnlyWithoutRoom)
{
    OpenAccountArgs term;
    term.name = "12-month term";
    term.institution = "Harbour Bank";
    term.type = AccountType::termDeposit;
    term.date = DateTime::localMidnight(QDate(2024, 1, 1));
    term.openingBalance = 50000;
    state->addAccount(Account::open(term));
    // Copied from the term deposit, so it keeps the bank and the opening date; 12,500,000 in
    // rupiah makes for a long figure.
    OpenAccountArgs rupiah = term;
    rupiah.name = "Rupiah account";
    rupiah.type = AccountType::other;
    rupiah.currency = "IDR";
    rupiah.openingBalance = 12500000;
    state->addAccount(Account::open(rupiah));
    // Copied from the term deposit and not from the rupiah account, so the currency stays at its
    // default.
    OpenAccountArgs cheque = term;
    cheque.name = "Old cheque account";
    cheque.type = AccountType::transaction;
    cheque.openingBalance = 0;
    Account closed = Account::open(cheque);
    // Makes the same account again with the closed flag set, keeping its id, and replays its
    // events. It brings a tile from the closed section into the comparison, which must line up
    // with the open ones.
    state->addAccount(Account(AccountFields{.id = closed.id(),
                                  .name = closed.name(),
                                  .institution = closed.institution(),
                                  .type = closed.type(),
                                  .currency = closed.currency(),
                                  .isClosed = true})
                          .rebuilt(closed.events()));
    const QStringList names{"Rainy day", "Index fund", "12-month term", "Rupiah account", "Old cheque account"};
    // The window is as wide as the widest case, and tall enough for all five tiles to be laid out
    // at once. Only the screen inside it changes width below.
    window->resize(1600, 1200);
    screen->setHeight(1200);

    for (const int width : {560, 600, 680, 800, 1024, 1280, 1600}) {
        screen->setWidth(width);
        // A tile is 24 px narrower than the screen, so at 560 it must reach 536. Until then the
        // tiles still have the layout of the previous width.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* tile = item("tile_Old cheque account");
            return tile && std::abs(tile->width() - (width - 24)) < 0.5;
        })) << width;
        QTest::qWait(20);
        // The edges of one tile's columns, measured from the left of the screen so that tiles can
        // be compared. A hidden change column is given as -1, which matches only tiles that hide
        // it too.
        struct Columns {
            double names, change, figures, figuresRight, buttons;
            bool changeShown;
        };
        std::optional<Columns> first;
        // Collected over all the tiles, because they share one column width: the long rupiah
        // figure may widen the column in every tile, so comparing a tile with its own text alone
        // would fail.
        double widestFigure = 0;
        double figuresWidth = 0;
        for (const QString& name : names) {
            QQuickItem* tile = item("tile_" + name);
            ASSERT_NE(tile, nullptr) << name.toStdString();
            // A missing part is reported without stopping, since ASSERT cannot be used in a lambda
            // that returns a value.
            const auto x = [&](const char* part) {
                QQuickItem* found = findItem(tile, part);
                EXPECT_NE(found, nullptr) << part;
                return found ? found->mapToItem(screen.get(), QPointF()).x() : -1.0;
            };
            QQuickItem* figures = findItem(tile, "figuresColumn");
            QQuickItem* change = findItem(tile, "changeColumn");
            const Columns c{x("nameColumn"), change->isVisible() ? x("changeColumn") : -1.0, x("figuresColumn"),
                x("figuresColumn") + figures->width(), x("tileButtons"), change->isVisible()};
            if (!first)
                first = c;
            const std::string at = name.toStdString() + " at " + std::to_string(width) + " px";
            EXPECT_NEAR(c.names, first->names, 0.5) << at;
            EXPECT_EQ(c.changeShown, first->changeShown) << at;
            EXPECT_NEAR(c.change, first->change, 0.5) << at;
            EXPECT_NEAR(c.figures, first->figures, 0.5) << at;
            EXPECT_NEAR(c.figuresRight, first->figuresRight, 0.5) << at;
            EXPECT_NEAR(c.buttons, first->buttons, 0.5) << at;
            for (QQuickItem* line : figures->childItems())
                if (line->isVisible())
                    widestFigure = std::max(widestFigure, line->implicitWidth());
            figuresWidth = figures->width();
            for (const char* label : {"nameLabel", "subtitleLabel"}) {
                QQuickItem* text = findItem(tile, label);
                ASSERT_NE(text, nullptr);
                // A cut label is accepted only once the change column has given up its space.
                EXPECT_FALSE(text->property("truncated").toBool() && c.changeShown)
                    << label << " of " << at << " cut beside the change column";
            }
        }
        // Allows for rounding up plus one pixel: a widest text of 93.4 px permits a column of up
        // to 95. The width comes from the last tile, which the edge checks above have already tied
        // to the others.
        EXPECT_LE(figuresWidth, std::ceil(widestFigure) + 1) << "the figures column has room to spare at " << width;
        // From 1024 px up the change column has to be shown; below that either state is accepted,
        // as long as all tiles agree.
        EXPECT_TRUE(width < 1024 || first->changeShown) << width;
        EXPECT_FALSE(findItem(item("tile_Old cheque account"), "nameLabel")->property("truncated").toBool())
            << "the closed account's name at " << width;
    }
}

TEST_F(AccountsScreenTest, SearchFiltersAsYouType)
{
    // Neither account has "shares" in its name, so the remaining tile must be matched by its
    // account type.
    click(screen.get(), "searchField");
    for (char c : QByteArray("shares"))
        QTest::keyClick(window.get(), c);
    ASSERT_TRUE(waitUntil([&] { return model->openTiles().size() == 1; }));
    EXPECT_EQ(item("tile_Rainy day"), nullptr);
    EXPECT_NE(item("tile_Index fund"), nullptr);
    EXPECT_EQ(item("countText")->property("text").toString(), "1 account");
    click(screen.get(), "clearSearchButton");
    EXPECT_EQ(model->query(), "");
    EXPECT_EQ(model->openTiles().size(), 2);
}

// The state lists "Rainy day" last although it was added first, which is why the opening entry and
// the deleted account are both taken from last().
TEST_F(AccountsScreenTest, TileOpensItsHistoryAndAnEntryOpensForEditing)
{
    click(screen.get(), "tile_Rainy day");
    QObject* popup = openPopup("accountHistory");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(findItem(window->contentItem(), "historySummary")
                    ->property("text")
                    .toString()
                    .startsWith("Currently $1,000.00 at 4.00% p.a."));
    const auto& opening = state->accounts().last().events().first();
    click(popup, qPrintable("event_" + opening.id()));
    QObject* edit = openPopup("eventEditPage");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->property("title").toString(), "Edit Entry");

    // Deleting the account under the popup leaves it empty.
    state->deleteAccount(state->accounts().last().id());
    // The popup's items still exist after the account has gone, so the test waits for the summary
    // to be hidden, not for it to disappear from the tree.
    EXPECT_TRUE(waitUntil([&] { return !findItem(window->contentItem(), "historySummary")->isVisible(); }));
}

TEST_F(AccountsScreenTest, AChangedAccountRedrawsItsTileAndLeavesTheOthers)
{
    // Kept to compare addresses later: a tile that was made again would be a different item, even
    // if it looked the same.
    QQuickItem* fund = item("tile_Index fund");
    ASSERT_NE(fund, nullptr);
    ASSERT_TRUE(showsText(item("tile_Rainy day"), "$1,000.00"));
    QString rainy;
    for (const Account& a : state->accounts())
        if (a.name() == "Rainy day")
            rainy = a.id();
    // Dated a month after the opening, so the replay gives 1000 + 100 = 1100. No interest is
    // expected in the figure, despite the rate of 4.
    AccountEventFields deposit;
    deposit.type = AccountEventType::deposit;
    deposit.amount = 100;
    deposit.date = DateTime::localMidnight(QDate(2024, 2, 1));
    state->recordEvent(rainy, AccountEvent(deposit));
    EXPECT_TRUE(waitUntil([&] { return showsText(item("tile_Rainy day"), "$1,100.00"); }));
    EXPECT_FALSE(showsText(item("tile_Rainy day"), "$1,000.00"));
    EXPECT_EQ(item("tile_Index fund"), fund) << "the unchanged tile is not made again";

    // The first account in the state is "Index fund", so this closes the tile that was left alone
    // until now.
    state->updateAccount(state->accounts().first().copyWith(AccountChanges{.isClosed = true}));
    EXPECT_TRUE(waitUntil([&] { return item("closedHeading") != nullptr && item("closedHeading")->isVisible(); }))
        << "a closed account moves below the heading";
    EXPECT_EQ(model->closedTiles().size(), 1);
}

TEST_F(AccountsScreenTest, ATileWhoseChangeFailedToSaveIsMarkedUntilItIsSaved)
{
    // A save returns nothing on success, so false means that it worked. This first one clears the
    // unsaved state left by adding the accounts; without it "Index fund" would count as unsaved
    // too, and the check that only one tile is marked could not hold.
    ASSERT_FALSE(platform::runSync(state->saveToPod()));
    EXPECT_FALSE(showsText(item("tile_Rainy day"), "Not saved"));
    QString rainy;
    for (const Account& a : state->accounts())
        if (a.name() == "Rainy day")
            rainy = a.id();
    AccountEventFields deposit;
    deposit.type = AccountEventType::deposit;
    deposit.amount = 100;
    deposit.date = DateTime::localMidnight(QDate(2024, 2, 1));
    state->recordEvent(rainy, AccountEvent(deposit));

    // Only "Rainy day" has changed since the last good save, so the failure must mark its tile and
    // leave the other unmarked.
    store->error = "HTTP 500";
    ASSERT_TRUE(platform::runSync(state->saveToPod()));
    EXPECT_TRUE(waitUntil([&] { return showsText(item("tile_Rainy day"), "Not saved"); }));
    EXPECT_FALSE(showsText(item("tile_Index fund"), "Not saved"));

    store->error.reset();
    ASSERT_FALSE(platform::runSync(state->saveToPod()));
    EXPECT_TRUE(waitUntil([&] { return !showsText(item("tile_Rainy day"), "Not saved"); }));
    // The failed save has not undone the deposit: 1000 + 100 is still shown once the mark has
    // gone.
    EXPECT_TRUE(showsText(item("tile_Rainy day"), "$1,100.00"));
}
