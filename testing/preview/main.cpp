// tessary-preview: opens one screen or page of the app with a fixture portfolio, for tests and
// screenshots. The real program arrives with the desktop shell.
#include "fixture_portfolio.h"
#include "fixture_statement.h"
#include "pod/session/login_pod_session.h"
#include "preview_store.h"

#include "app/elements/pod_feedback.h"
#include "app/screens/accounts_screen_model.h"
#include "app/screens/charts_screen_model.h"
#include "app/screens/history_models.h"
#include "app/screens/import_screen_model.h"
#include "app/screens/page_models.h"
#include "app/services/app_provider.h"
#include "app/services/exchange_service.h"
#include "platform/run_sync.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/guard/solid_window_close_guard.h"
#include "ui_kit/login/secure_storage_notice.h"
#include "ui_kit/profile/solid_profile_crop_dialog.h"
#include "ui_kit/profile/solid_profile_editor.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCursor>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace tessary;

namespace {

// Handed to handlePodRefresh as the refresh to run. It awaits nothing, so its false result is
// ready at once.
QCoro::Task<bool> unchanged()
{
    co_return false;
}
// Like unchanged, but with the result true, which the "data-updated" dialog name asks for.
QCoro::Task<bool> changedInPod()
{
    co_return true;
}
QCoro::Task<bool> refreshFails()
{
    // Thrown inside a coroutine, so the exception is kept in the task and raised again where the
    // task is awaited, not at the call.
    throw std::runtime_error("AccessFailedException: HTTP 503");
    // Never reached, but this keyword is what makes the function a coroutine. Without it the
    // exception would leave the call itself and no task would be returned.
    co_return false;
}

// A sample photo: a sky, a sun and a hill.
QByteArray samplePhoto()
{
    QImage image(640, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0, QColor(0x4a, 0x90, 0xd9));
    sky.setColorAt(1, QColor(0xf5, 0xd0, 0x8a));
    // A new QImage has undefined pixels, so the sky has to cover the whole picture before anything
    // else is drawn.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xff, 0xc8, 0x3d));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(330, 170), 70, 70);
    painter.setBrush(QColor(0x3b, 0x7a, 0x4a));
    // The centre lies below the picture. With a vertical radius of 220 around y = 520 the top is
    // at y = 300, so only the uppermost 120 of the 420 rows show a hill.
    painter.drawEllipse(QPointF(320, 520), 420, 220);
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to tell it from.
    image.save(&buffer, "PNG");
    return png;
}

// The crop dialog gets the raw photo and leaves the profile alone. The two editor names first fill
// the shared profile and then open the same dialog, the guest without an avatar and with both
// constructor flags false.
void showProfileDialog(const QString& which, QQuickItem* screen)
{
    if (which == "profile-crop") {
        ui::SolidProfileCropDialog::show(screen, samplePhoto());
        return;
    }
    ui::SolidProfileNotifier& profile = ui::SolidProfileNotifier::instance();
    profile.setDisplayName(QStringLiteral("Ada Lovelace"));
    // The crop square takes the photo's full height, from x = 120 to 540, so its middle at x = 330
    // is also the middle of the sun.
    if (which == "profile-editor")
        profile.setAvatar(ui::cropToCircle(QImage::fromData(samplePhoto()), QRectF(120, 0, 420, 420)));
    auto* editor = new ui::SolidProfileEditor(
        ui::SolidProfileService::instance(), which == "profile-editor", which == "profile-editor");
    // The editor has no parent and is passed to QML. Explicit C++ ownership keeps the QML garbage
    // collector from deleting it while C++ still holds it.
    QJSEngine::setObjectOwnership(editor, QJSEngine::CppOwnership);
    ui::showDialog(screen, QStringLiteral("ProfileEditorDialog"),
        {{QStringLiteral("editor"), QVariant::fromValue<QObject*>(editor)}});
}

// Opens the dialog of that name over the screen. A name without a branch opens nothing here, such
// as the kit page's "datepicker"; the window gets the same name as its "dialog" property.
void showDialog(const QString& which, QQuickItem* screen)
{
    if (which.startsWith("profile-")) {
        showProfileDialog(which, screen);
        return;
    }
    if (which == "unsaved")
        ui::showUnsavedChangesDialog(screen);
    else if (which == "save-failed")
        ui::showErrorDialog(
            screen, "Could not save to your Pod.\n\nAccessFailedException: HTTP 503 from the pod server");
    else if (which == "refresh")
        handlePodRefresh(screen, unchanged);
    else if (which == "data-updated")
        handlePodRefresh(screen, changedInPod);
    else if (which == "refresh-failed")
        handlePodRefresh(screen, refreshFails);
    else if (which == "snap-keyring")
        ui::showSnapKeyringDialog(
            screen, *ui::snapKeyringNotice("denied by AppArmor for org.freedesktop.Secret.Service", "tessary"));
    else if (which == "confirm")
        ui::showConfirmDialog(screen, "Delete entry?",
            "Delete \"Interest $12.50\"? The account balance and rate will be recomputed from the "
            "remaining history.",
            "Delete", true);
}

} // namespace

// Sets up the whole state before any QML exists: options, store, provider, one model per page, and
// then the engine that receives them. Dialogs and the screenshot run from timers, because they
// need a window that is already up.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The style has to be chosen before the engine loads QML that imports Qt Quick Controls; later
    // calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup(QStringLiteral("tessary")));

    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({
        {"page",
            "accounts, history, import, charts, account-history, record-event, event-edit, account-new, account-edit, "
            "statement-import or kit",
            "page", "accounts"},
        {"account", "index of the fixture account the page works on", "n", "0"},
        {"dark", "dark colour scheme"},
        {"size", "window size WxH", "size", "1280x800"},
        {"store", "pod saves: succeed, fail or hang", "mode", "succeed"},
        {"failure", "the error text of failing saves", "text", "AccessFailedException: HTTP 503"},
        {"dialog",
            "open a dialog over the screen: unsaved, save-failed, refresh, data-updated, refresh-failed, "
            "confirm, profile-editor (logged in, with a picture), profile-editor-guest, profile-crop, "
            "snap-keyring; on the kit page datepicker, years or dialog",
            "name"},
        {"state",
            "empty (no accounts), focus (the charts' latest step in focus), no-match (a search that finds nothing), unlocking, errors (each form "
            "showing its messages), opening (the entry edit page on the opening entry), imported or "
            "import-failed (the import banner; a statement imported), columns (a CSV statement's columns to name), "
            "not-saved (an entry whose save failed)",
            "name"},
        {"kind", "the record page's kind, by its index in the list", "n"},
        {"shot", "save a screenshot to this file, then quit", "file"},
        {"delay", "milliseconds before the screenshot", "ms", "1500"},
    });
    // Ends the program by itself for the help option and for unknown options, so the code below
    // sees only options from the list above.
    args.process(app);

    const QString shown = args.value("state");
    // The "not-saved" state forces failing saves whatever the store option says. An unknown store
    // value counts as "succeed".
    const auto mode = args.value("store") == "fail" || shown == "not-saved" ? preview::PreviewStore::Mode::fail
        : args.value("store") == "hang"                                     ? preview::PreviewStore::Mode::hang
                                                                            : preview::PreviewStore::Mode::succeed;
    // Rates for some foreign currencies, none for the rupiah.
    ExchangeService::setRates(RateTable{{"USD", 0.65}, {"EUR", 0.6}, {"NZD", 1.09}});
    const auto portfolio = shown == "empty" ? QList<Account>() : preview::fixturePortfolio();
    // The store gets its own copy of the portfolio, which is what a load from the pod returns.
    AppProvider state(std::make_shared<preview::PreviewStore>(mode, args.value("failure"), portfolio));
    if (shown == "not-saved") {
        // Loaded, then an entry of the first account whose save failed.
        (void)platform::runSync(state.loadFromPod());
        AccountEventFields deposit;
        deposit.date = DateTime::now();
        deposit.type = AccountEventType::deposit;
        deposit.amount = 500;
        // The state is "not-saved" here, so the portfolio is the fixture and not the empty list,
        // and first() is valid. The save that follows runs into the failing store and leaves the
        // entry unsaved.
        state.apply(
            [id = portfolio.first().id(), entry = AccountEvent(deposit)](AppProvider& s) { s.recordEvent(id, entry); });
        (void)platform::runSync(state.saveToPod());
    } else {
        // The accounts go straight into the provider, with no wait for the store's load.
        state.importAccounts(portfolio);
    }
    state.setStartupPhase(shown == "unlocking" ? StartupPhase::unlocking : StartupPhase::ready);

    const QString page = args.value("page");
    PageModels pages(&state, &app);
    auto* accountsModel = new AccountsScreenModel(&state, &app);
    auto* historyModel = new HistoryScreenModel(&state, &app);
    auto* importModel = new ImportScreenModel(state, &app);
    auto* chartsModel = new ChartsScreenModel(&state, &app);
    // These stay null when their page cannot open, and reach QML as null objects.
    RecordEventModel* recordModel = nullptr;
    EventEditModel* eventModel = nullptr;
    // Needs no existing account, so it is made ahead of the block below, which then leaves it in
    // place.
    AccountEditModel* accountModel = page == "account-new" ? pages.addAccount() : nullptr;
    AccountHistoryModel* accountHistoryModel = nullptr;
    StatementImportModel* statementModel = nullptr;
    // The pages work on one account; with no accounts only the screens and the new-account page open.
    if (!state.accounts().isEmpty()) {
        // With three accounts an index of 7 becomes 2 and -1 becomes 0; text that is not a number
        // reads as 0. The list is not empty here, so the upper bound is never below the lower one.
        const int index = std::clamp(args.value("account").toInt(), 0, int(state.accounts().size()) - 1);
        // Held by value, because recordEvent below changes the accounts in the state while this
        // one is still in use.
        const Account account = state.accounts().at(index);
        recordModel = pages.recordEntry(account.id());
        if (args.isSet("kind"))
            recordModel->setKindIndex(args.value("kind").toInt());

        // The entry edit page opens on the opening entry, or on an interest entry with a bonus added
        // to this account for it.
        if (page == "event-edit" && shown == "opening") {
            // The first event in the account's list is taken as its opening entry.
            eventModel = pages.editEntry(account.id(), account.events().first().id(), nullptr);
        } else if (page == "event-edit") {
            AccountEventFields sample;
            sample.date = DateTime::localMidnight(QDate::currentDate().addDays(-3));
            sample.type = AccountEventType::interest;
            sample.amount = 12.5;
            sample.bonus = 0.75;
            sample.note = QStringLiteral("Monthly interest");
            const AccountEvent entry(sample);
            // The entry has to be in the state before editEntry is asked for it by its id.
            state.recordEvent(account.id(), entry);
            eventModel = pages.editEntry(account.id(), entry.id(), nullptr);
        }
        // Already set only for the "account-new" page, whose model must not be replaced by one for
        // an existing account.
        if (!accountModel)
            accountModel = pages.editAccount(account.id());
        accountHistoryModel = new AccountHistoryModel(&state, account.id(), &app);
        // A statement of the last month, read as if picked: its preview, or a CSV file's columns.
        if (page == "statement-import" && (statementModel = pages.importStatement(account.id()))) {
            // The "errors" variant swaps one amount for a word, so that the file loads with a
            // transaction that does not read.
            if (shown == "columns")
                statementModel->loadFile(QStringLiteral("statement.csv"), preview::fixtureCsvStatement());
            else if (shown == "errors")
                statementModel->loadFile(QStringLiteral("statement.ofx"),
                    preview::fixtureOfxStatement().replace("<TRNAMT>-5.00", "<TRNAMT>five"));
            else
                statementModel->loadFile(QStringLiteral("statement.ofx"), preview::fixtureOfxStatement());
            if (shown == "imported")
                statementModel->importStatement();
        }
    }

    if (page == "charts" && shown == "focus") {
        // The latest step in focus, as the arrow keys leave it, once the series are in.
        QObject::connect(chartsModel, &ChartsScreenModel::viewChanged, chartsModel, [chartsModel] {
            // Without the second test each further viewChanged would move the focus another step
            // back, including one raised by moveFocus itself.
            if (chartsModel->hasData() && !chartsModel->focusVisible())
                chartsModel->moveFocus(-1);
        });
    }
    if (shown == "no-match") {
        accountsModel->setQuery(QStringLiteral("zzz"));
        historyModel->setQuery(QStringLiteral("zzz"));
    } else if (shown == "imported") {
        // Only the banner's text is set; no portfolio file is read for it.
        importModel->setMessage(QStringLiteral("Imported 2 new accounts (1 skipped as duplicates)."));
    } else if (shown == "import-failed") {
        importModel->setMessage(QStringLiteral("Import failed: the portfolio is not a JSON array"), true);
    } else if (shown == "errors") {
        // Each form as it stands after an attempt to save what does not read.
        if (recordModel)
            recordModel->setValueText(QStringLiteral("abc"));
        // Two decimal points, so the text is no number although it is made of valid characters.
        if (eventModel)
            eventModel->setValueText(QStringLiteral("12..5"));
        if (accountModel) {
            accountModel->setName(QString());
            // The balance gets bad text only on the new-account form. For an existing account the
            // missing name is the one error.
            if (accountModel->isNew())
                accountModel->setBalance(QStringLiteral("abc"));
            // Refused at once: the name is missing, so nothing is saved.
            [[maybe_unused]] auto refused = accountModel->save();
        }
    }

    // Declared after the provider and the page models, so it is destroyed before them and no QML
    // binding outlives the provider it reads.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(TESSARY_QML_IMPORT_DIR));
    // Must come before load: initial properties are given to the root object while it is being
    // created.
    engine.setInitialProperties({{"dark", args.isSet("dark")}, {"page", page}, {"dialog", args.value("dialog")},
        {"recordModel", QVariant::fromValue<QObject*>(recordModel)},
        {"eventModel", QVariant::fromValue<QObject*>(eventModel)},
        {"accountModel", QVariant::fromValue<QObject*>(accountModel)},
        {"accountsModel", QVariant::fromValue<QObject*>(accountsModel)},
        {"historyModel", QVariant::fromValue<QObject*>(historyModel)},
        {"importModel", QVariant::fromValue<QObject*>(importModel)},
        {"chartsModel", QVariant::fromValue<QObject*>(chartsModel)},
        {"accountHistoryModel", QVariant::fromValue<QObject*>(accountHistoryModel)},
        {"statementModel", QVariant::fromValue<QObject*>(statementModel)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tessary/Preview/PreviewWindow.qml")));
    // A QML file that fails to load leaves no root object. The exit code lets a test notice it.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // "1024x700" gives two parts and resizes the window. A value that does not split into exactly
    // two leaves the size set in QML.
    const auto size = args.value("size").split('x');
    if (size.size() == 2)
        window->resize(size[0].toInt(), size[1].toInt());
    ui::SolidWindowCloseGuard::instance().enable(window);

    if (args.isSet("dialog")) {
        auto* screen = window->findChild<QQuickItem*>("screen");
        // The wait lets the window show its screen first. It is shorter than the default
        // screenshot delay of 1500 ms, so the dialog is in the picture; a delay below 300 would
        // take the picture without it. The window is the timer's context, so nothing fires after
        // it is gone.
        QTimer::singleShot(300, window, [screen, which = args.value("dialog")] { showDialog(which, screen); });
    }
    if (args.isSet("shot")) {
        // Keep the pointer off the controls: a resting pointer would open their tips.
        QCursor::setPos(window->screen(), QPoint(window->width() - 1, window->height() - 1));
        const QString file = args.value("shot");
        QTimer::singleShot(args.value("delay").toInt(), window, [window, file] {
            // The image format follows from the file's suffix, so a name without a known one fails
            // to save.
            const bool saved = window->grabWindow().save(file);
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            // Ends the event loop below with this code, which tells a calling script whether the
            // file was written.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    // Without a screenshot this runs until the window is closed.
    return app.exec();
}
