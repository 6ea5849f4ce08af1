/*
 * Brings the application from login to loaded accounts, refreshes everything on request, and words
 * the state of loading, saving and recovery for the banner and status bar. initKeys drives the
 * start in a fixed order (caches, key, accounts, prices) and moves the startup phase of the shared
 * AppProvider, whose changed signal comes back here as phaseChanged and as a fresh look at the
 * recovery offer. The calls for key, rates, prices and the kept copy go through Operations, so a
 * test can script them. The coroutines may outlive this object, so they hold QPointers and check
 * them before using the object again after a wait.
 */
#include "app/shell/app_scaffold_model.h"

#include <QUrl>

#include "app/elements/pod_feedback.h"
#include "app/screens/account_actions.h"
#include "app/screens/accounts_screen_model.h"
#include "app/screens/charts_screen_model.h"
#include "app/screens/history_models.h"
#include "app/screens/import_screen_model.h"
#include "app/services/exchange_service.h"
#include "app/services/pod_save_error.h"
#include "app/services/price_service.h"
#include "auth/session/auth_session.h"
#include "pod/keys/key_manager.h"
#include "ui_kit/elements/tips.h"
#include "ui_kit/login/restored_start.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/security_key/security_key_prompt.h"
#include "ui_kit/services/solid_pending_writes.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QDebug>

#include <exception>

namespace tessary {

// Binds the operations to the real services. The lambdas only forward, so building the set starts
// nothing; a task begins when the sequence calls its operation.
AppScaffoldModel::Operations AppScaffoldModel::realOperations()
{
    Operations ops;
    ops.webId = [] { return auth::getWebId(); };
    ops.keyDeclinedAtLogin = [] { return ui::SolidLoginStatusNotifier::instance().takeKeyPromptDeclined(); };
    ops.askForKey = [] { return ui::getKeyFromUserIfRequired(); };
    ops.keyHeld = [] { return pod::KeyManager::hasSecurityKey(); };
    ops.afterStart = [] { return ui::finishRestoredStart(); };
    ops.loadRates = [] { return ExchangeService::init(); };
    ops.loadPrices = [] { return PriceService::init(); };
    ops.refreshRates = [] { return ExchangeService::refresh(); };
    ops.refreshPrices = [](QStringList symbols, bool force) { return PriceService::refresh(symbols, force); };
    ops.findLastGood = [] { return findRecoverableCopy(); };
    ops.putLastGoodBack = [](RecoverableCopy copy) { return putCopyBack(std::move(copy)); };
    return ops;
}

QString AppScaffoldModel::aboutDescription()
{
    // The host comes from the service's default address, so this text follows when that constant
    // changes.
    const QString host = QUrl(QString::fromLatin1(ExchangeService::defaultBaseUrl)).host();
    return QStringLiteral(
               "Tessary keeps a running picture of your current financial position: your bank accounts — current "
               "balances, current interest rates, and the interest earned and deposits made — your shareholdings at "
               "their latest prices and your superannuation funds. Everything is stored encrypted in your personal Solid Pod, so your data stays "
               "under your control.\n\nAdd each of your accounts, then record interest and deposits as they are "
               "credited and rate changes as your bank announces them. Every change is kept as a dated history entry "
               "so you can see when rates moved and how much each account has earned.\n\n### Key features\n\n"
               "- Accounts view with balance, rate and interest earned\n- Accounts in any currency, with balances "
               "normalised to AUD using the ECB daily reference rates (")
        + host
        + QStringLiteral(
            ")\n- Shareholdings valued at the latest market price, in AUD\n- Superannuation funds with "
            "contributions, earnings and fees\n- Every new share price recorded in the history, giving the change "
            "in value since 1 July\n- Click an account for its transaction log in a popup\n- Edit or delete any "
            "entry — balances are recomputed by replay\n- Record interest and deposits as they are credited, on "
            "any date\n- Split interest into base and bonus interest, added together\n- State the resulting "
            "balance while recording — differences are\n  kept as a separate balance update entry\n- Record "
            "interest rate changes, keeping the old rate\n- Record balance corrections, keeping the old balance\n"
            "- Full dated history of all changes across accounts\n- Export all accounts to a JSON backup and "
            "import to restore\n- Interest totals for the current financial year\n- Security key management for "
            "encrypted data\n- Theme switching (light / dark / system)\n");
}

QVariantList AppScaffoldModel::pages()
{
    // Each page's tip is titled by the page.
    const auto page = [](const char* title, const char* icon, const char* tipBody) {
        const QString name = QString::fromUtf8(title);
        return QVariantMap{{QStringLiteral("title"), name}, {QStringLiteral("icon"), QString::fromUtf8(icon)},
            {QStringLiteral("tooltip"), ui::tipText(name, QString::fromUtf8(tipBody))}};
    };
    return {
        page("Accounts", "account_balance",
            "Your bank accounts with current balance, interest rate, and interest earned this financial year."),
        page("Export/Import", "swap_horiz",
            "Save a complete JSON backup of all your accounts and their histories, or restore from a previously "
            "saved backup."),
        page("History", "history",
            "Every recorded change across all accounts — interest and deposits credited, rate changes, and balance "
            "updates — with the date each was recorded."),
        page("Charts", "show_chart",
            "Your accounts' total in AUD over time and the interest and dividends earned in each financial "
            "year, drawn from the recorded history."),
    };
}

// Without a state, setState below returns at once: no screen models exist and no signal is emitted
// until the state property is written.
AppScaffoldModel::AppScaffoldModel(QObject* parent) : AppScaffoldModel(nullptr, realOperations(), parent) { }

AppScaffoldModel::AppScaffoldModel(AppProvider* state, Operations operations, QObject* parent)
        : QObject(parent), _ops(std::move(operations))
{
    setState(state);
}

// The screen models are children of this object, so QObject's destructor deletes them. The state
// is only pointed to and lives on.
AppScaffoldModel::~AppScaffoldModel() = default;

// Swaps the state together with the four screen models built on it. The models are never carried
// over, because each is constructed for one state.
void AppScaffoldModel::setState(AppProvider* state)
{
    if (state == _state)
        return;
    // Using this object as the receiver removes both connections made below, the lambda included,
    // since it was connected with this as its context. Otherwise the old state could still trigger
    // phase changes and recovery lookups here.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    delete _accounts;
    delete _history;
    delete _import;
    delete _charts;
    _charts = nullptr;
    _accounts = nullptr;
    _history = nullptr;
    _import = nullptr;
    _state = state;
    if (state) {
        // The tracker captures nothing from this object, so the state can go on using it after
        // this model is gone. It makes saves the state starts by itself count as pending writes.
        state->setWriteTracker(
            [](QCoro::Task<void> saving) { return ui::SolidPendingWrites::instance().track(std::move(saving)); });
        _accounts = new AccountsScreenModel(state, this);
        _history = new HistoryScreenModel(state, this);
        _import = new ImportScreenModel(*state, this);
        _charts = new ChartsScreenModel(state, this);
        _charts->setActive(false); // the page says when it is shown
        connect(state, &AppProvider::changed, this, &AppScaffoldModel::phaseChanged);
        connect(state, &AppProvider::changed, this, [this] { updateRecoveryOffer(); });
    }
    // Both signals wait until the pointers match the new state, so a binding that reads again
    // because of them finds the new models, or null without a state.
    Q_EMIT stateChanged();
    Q_EMIT phaseChanged();
}

QString AppScaffoldModel::phase() const
{
    if (!_state)
        return QStringLiteral("idle");
    switch (_state->startupPhase()) {
    case StartupPhase::idle:
        return QStringLiteral("idle");
    case StartupPhase::unlocking:
        return QStringLiteral("unlocking");
    case StartupPhase::loading:
        return QStringLiteral("loading");
    case StartupPhase::ready:
        return QStringLiteral("ready");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new phase is not handled.
    return QStringLiteral("idle");
}

// The first report has to get through even when it equals the initial value: with saved false and
// _keyKnown still false, the test below fails, _keyKnown becomes true and the signal goes out.
// Later repeats are silent.
void AppScaffoldModel::setKeySaved(bool saved)
{
    if (saved == _keySaved && _keyKnown)
        return;
    _keySaved = saved;
    _keyKnown = true;
    Q_EMIT keySavedChanged();
}

void AppScaffoldModel::start()
{
    if (_started)
        return;
    // Set before the sequence begins, so a second call during its waits does nothing. The state
    // must already be set: initKeys returns at once without one, and a later start is ignored.
    _started = true;
    initKeys();
}

// Takes the function by value, so it lives in the coroutine's frame for as long as the load runs,
// whatever happens to the caller.
QCoro::Task<void> AppScaffoldModel::loadCache(std::function<QCoro::Task<void>()> load)
{
    QPointer<AppScaffoldModel> self(this);
    co_await load();
    if (self)
        Q_EMIT self->cachesLoaded();
}

QCoro::Task<void> AppScaffoldModel::initKeys()
{
    // State and model are guarded separately because neither owns the other: the phase must still
    // reach ready when only the model is gone. The copy of the operations keeps their captures
    // alive across the waits.
    QPointer<AppScaffoldModel> self(this);
    QPointer<AppProvider> state = _state;
    const Operations ops = _ops;
    if (!state)
        co_return;
    // A prompt the user closed during this login is not shown a second time.
    const bool declinedAtLogin = ops.keyDeclinedAtLogin && ops.keyDeclinedAtLogin();

    // Neither load is awaited, so a slow rate or price fetch does not hold up the key prompt. Each
    // reports through cachesLoaded when it ends.
    loadCache(ops.loadRates);
    loadCache(ops.loadPrices);
    state->setStartupPhase(StartupPhase::unlocking);
    try {
        const std::optional<QString> webId = co_await ops.webId();
        // Without a WebID the key is not asked for and setKeySaved is not called, so keyKnown
        // stays false: the key's status is unknown, not "not saved".
        if (webId && !webId->isEmpty() && self) {
            bool held = false;
            if (declinedAtLogin)
                held = co_await ops.keyHeld();
            else
                held = co_await ops.askForKey();
            if (self)
                self->setKeySaved(held);
            if (held && state) {
                state->setStartupPhase(StartupPhase::loading);
                co_await state->loadFromPod();
                // Not awaited: the phase becomes ready while quotes are still being fetched, so
                // the accounts show first and fresh prices follow.
                if (self)
                    self->refreshPricesThenRecord();
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AppScaffold] key/load error:" << e.what();
    }
    // Placed after the catch, so a missing WebID, a declined key and a thrown error all end in
    // ready. A start stuck in unlocking would also stop keyStatusChanged from loading the accounts
    // later.
    if (state)
        state->setStartupPhase(StartupPhase::ready);
    // What the start left for later waits until the accounts are on screen.
    if (ops.afterStart)
        co_await ops.afterStart();
}

QCoro::Task<void> AppScaffoldModel::refreshPricesThenRecord()
{
    QPointer<AppScaffoldModel> self(this);
    QPointer<AppProvider> state = _state;
    const Operations ops = _ops;
    if (!state)
        co_return;
    // Counted before the first wait, so priceRefreshRunning is already true when the call in
    // initKeys returns. It falls again only after the recording and its save have ended.
    ++_priceRefreshes;
    const QStringList symbols = state->heldSymbols();
    // Without force, unlike refreshAll. When no quote was fetched, recording is skipped
    // altogether.
    const int fetched = co_await ops.refreshPrices(symbols, false);
    if (self && fetched > 0)
        co_await self->recordPrices();
    if (self)
        --self->_priceRefreshes;
}

namespace {

// The price entries through the one save path (counted as a pending write, so closing the window
// waits for it); a failure raises for the write-failure channel.
QCoro::Task<std::optional<QString>> recordAndSave(AccountActions actions)
{
    // The actions object is a by-value parameter, so it stays alive in this frame until the save
    // has ended. Returning nullopt means no error text; a failure leaves as an exception instead.
    co_await actions.recordPriceUpdates();
    co_return std::nullopt;
}

} // namespace

QCoro::Task<void> AppScaffoldModel::recordPrices()
{
    QPointer<AppProvider> state = _state;
    if (!state)
        co_return;
    // While the stored accounts could not be read the banner says so; nothing is recorded then.
    if (!state->loadError().isEmpty())
        co_return;
    QCoro::Task<std::optional<QString>> recording = recordAndSave(AccountActions(state));
    // watch takes over a failed save and reports it under this description, so the callers of
    // recordPrices carry on normally.
    co_await ui::SolidWriteFailures::instance().watch(std::move(recording), QStringLiteral("saving updated prices"));
}

QCoro::Task<bool> AppScaffoldModel::refreshAll()
{
    QPointer<AppScaffoldModel> self(this);
    QPointer<AppProvider> state = _state;
    const Operations ops = _ops;
    if (!state)
        co_return false;
    // The pod comes first because the symbols are read from the accounts it loads: if memory held
    // CBA.AX and the pod now holds VAS.AX, only VAS.AX is priced. An exception here leaves rates
    // and prices as they were.
    const bool changed = co_await state->refreshFromPod();
    co_await ops.refreshRates();
    if (!state)
        co_return changed;
    const QStringList symbols = state->heldSymbols();
    co_await ops.refreshPrices(symbols, true);
    if (self)
        co_await self->recordPrices();
    // Tells only whether the pod's data differed from memory; new rates or recorded prices do not
    // make it true.
    co_return changed;
}

void AppScaffoldModel::refresh(QQuickItem* context)
{
    QPointer<AppScaffoldModel> self(this);
    // The guard is captured instead of this, because the operation may be called when the model no
    // longer exists; it then answers false, as for no change.
    handlePodRefresh(QPointer<QQuickItem>(context), [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->refreshAll();
    });
}

void AppScaffoldModel::retryLoad()
{
    if (_state)
        _state->retryLoad();
}

QCoro::Task<void> AppScaffoldModel::updateRecoveryOffer()
{
    const QString error = loadError();
    // The state emits changed for much more than load errors, so only a different error text
    // starts a new lookup. It is remembered before the wait below, so calls arriving during the
    // search return here.
    if (error == _offeredFor)
        co_return;
    _offeredFor = error;
    // The old offer is withdrawn before the search, so a copy found for an earlier error cannot be
    // put back meanwhile.
    _recoverable.reset();
    _recoveryOffer.clear();
    Q_EMIT recoveryChanged();
    if (error.isEmpty() || !_ops.findLastGood)
        co_return;
    QPointer<AppScaffoldModel> self(this);
    std::optional<RecoverableCopy> found;
    try {
        found = co_await _ops.findLastGood();
    } catch (const std::exception& e) {
        qWarning().noquote() << "[AppScaffold] looking for the last good copy failed:" << e.what();
    }
    // The error may have changed or cleared during the search; an answer for the earlier one is
    // dropped, since a newer call has taken over.
    if (!self || _offeredFor != error || !found)
        co_return;
    // Read before found is moved from below.
    const qsizetype count = found->accounts.size();
    _recoveryOffer = QStringLiteral("A good copy from %1 with %2 account%3 is kept on this computer.")
                         .arg(keptAtText(found->copy.keptAt))
                         .arg(count)
                         .arg(count == 1 ? QString() : QStringLiteral("s"));
    _recoverable = std::move(found);
    Q_EMIT recoveryChanged();
}

QString AppScaffoldModel::podProblem() const
{
    if (!_state || !_state->podUnreachable())
        return {};
    const QString pod = _state->unreachablePod();
    // The pod's name can be empty while it is known to be unreachable; the general wording covers
    // that.
    return pod.isEmpty() ? QStringLiteral("Can't reach your pod") : QStringLiteral("Can't reach %1").arg(pod);
}

QString AppScaffoldModel::notSavedNotice() const
{
    const int count = _state ? _state->notSavedCount() : 0;
    if (count == 0)
        return {};
    return (count == 1 ? QStringLiteral("1 change not saved") : QStringLiteral("%1 changes not saved").arg(count))
        + QStringLiteral(" — Retry");
}

QString AppScaffoldModel::notSavedName() const
{
    const int count = _state ? _state->notSavedCount() : 0;
    if (count == 0)
        return {};
    return count == 1 ? QStringLiteral("1 change not saved. Retry saving it")
                      : QStringLiteral("%1 changes not saved. Retry saving them").arg(count);
}

QString AppScaffoldModel::notSavedTip()
{
    return QStringLiteral("Your changes are kept on this computer and are saved when your pod answers again. "
                          "Press to try now.");
}

void AppScaffoldModel::retrySave()
{
    // With nothing kept there is no save to repeat, so the pod is not contacted. The check also
    // guarantees the state that the coroutine below dereferences.
    if (!_state || _state->notSavedCount() == 0)
        return;
    // The state is passed as an argument, not captured: the lambda object dies at the end of this
    // statement, while parameters live in the coroutine's frame. Nobody awaits the task, so its
    // failure has to be caught inside.
    [](QPointer<AppProvider> state) -> QCoro::Task<void> {
        try {
            QCoro::Task<void> saving = savePodOrThrow(*state);
            co_await ui::SolidPendingWrites::instance().track(std::move(saving));
        } catch (const std::exception& e) {
            // The status bar still shows the kept changes; the detail goes to the log only.
            qWarning().noquote() << "[AppScaffold] retrying the save failed:" << e.what();
        }
    }(_state);
}

void AppScaffoldModel::putLastGoodBack()
{
    // Hands over a copy and keeps _recoverable, so the action can be tried again after a failure.
    if (_recoverable && _ops.putLastGoodBack)
        putBackThenReload(*_recoverable);
}

QCoro::Task<void> AppScaffoldModel::putBackThenReload(RecoverableCopy copy)
{
    QPointer<AppScaffoldModel> self(this);
    QString failure;
    try {
        co_await AccountActions(_state).putBack(std::move(copy), _ops.putLastGoodBack);
    } catch (const PodSaveError& e) {
        // Put back but not loaded: the load's banner says so.
        if (e.failure().kind != SaveFailure::Kind::unread)
            failure = e.failure().detail;
    }
    // Success needs no message: once the reload clears the load error, updateRecoveryOffer
    // withdraws the offer.
    if (!self || failure.isEmpty())
        co_return;
    qWarning().noquote() << "[AppScaffold] putting the last good copy back failed:" << failure;
    // Only the text is replaced. _offeredFor still matches the load error, so later changed
    // signals leave this message standing.
    _recoveryOffer = QStringLiteral("The kept copy could not be put back: %1").arg(failure);
    Q_EMIT recoveryChanged();
}

void AppScaffoldModel::keyStatusChanged(bool saved)
{
    // Read before setKeySaved overwrites it: only the step from not held to held loads, so
    // repeated reports of a held key do not reload the accounts.
    const bool before = _keySaved;
    setKeySaved(saved);
    // During start-up the sequence loads by itself once the key is there.
    if (saved && !before && _state && _state->startupPhase() == StartupPhase::ready)
        _state->loadFromPod();
}

} // namespace tessary
