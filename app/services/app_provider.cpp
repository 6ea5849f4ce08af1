/*
 * Holds the accounts in memory and keeps them in step with the store. Edits replace the list and
 * raise _revision; those made through apply() are also queued in _unsaved. saveToPod() replays
 * that queue on the stored accounts when it accounts for the unsaved edits, and otherwise writes
 * the whole list. A failed load sets _loadError, which blocks saving until a load succeeds. Edits
 * can arrive while a load or save waits, so both compare revisions afterwards before they replace
 * or mark anything.
 */
#include "app/services/app_provider.h"

#include "app/models/portfolio_json.h"
#include "app/services/price_service.h"
#include "pod/core/off_loop.h"
#include "pod/http/pod_http_client.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary {
namespace {

// A quote this close to the recorded price is not a move worth an entry.
constexpr double kPriceTolerance = 0.0001;

QList<Account> sortedByName(QList<Account> accounts)
{
    std::stable_sort(accounts.begin(), accounts.end(),
        [](const Account& a, const Account& b) { return a.name().toLower() < b.name().toLower(); });
    return accounts;
}

// Against a recorded price of 10.0000, a quote of 10.00005 is ignored and one of 10.0002 is
// recorded. With no recorded price any quote counts, and a price already present for now rules out
// another.
bool shouldRecordPrice(const Account& account, const DateTime& now)
{
    if (account.type() != AccountType::shares || !account.symbol() || account.symbol()->isEmpty())
        return false;
    const auto quoted = PriceService::price(account.symbol());
    if (!quoted || account.hasPriceOn(now))
        return false;
    return !account.currentPrice() || std::abs(*quoted - *account.currentPrice()) >= kPriceTolerance;
}

} // namespace

AppProvider::AppProvider(std::shared_ptr<AccountsStore> store, QObject* parent)
        : QObject(parent), _store(std::move(store))
{
    // Each start gives one try: saveToPod() starts the timer when the pod is unreachable, and a
    // save that succeeds stops it.
    _retry.setSingleShot(true);
    _retry.setInterval(std::chrono::seconds(30));
    connect(&_retry, &QTimer::timeout, this, [this] { retrySave(); });
}

QCoro::Task<void> AppProvider::retrySave()
{
    if (!hasUnsavedChanges() || !_loadError.isEmpty())
        co_return;
    // A coroutine keeps copies of its parameters but not of a lambda's captures, which die with
    // the temporary lambda; hence the QPointer is passed as an argument.
    QCoro::Task<void> saving = [](QPointer<AppProvider> self) -> QCoro::Task<void> {
        if (self)
            (void)co_await self->saveToPod(); // a failure again schedules the next try
    }(this);
    if (_trackWrite)
        co_await _trackWrite(std::move(saving));
    else
        co_await std::move(saving);
}

void AppProvider::setClock(Clock clock)
{
    _clock = std::move(clock);
}

bool AppProvider::busy() const
{
    return _isLoading || _startupPhase == StartupPhase::unlocking || _startupPhase == StartupPhase::loading;
}

QList<Account> AppProvider::openAccounts() const
{
    QList<Account> open;
    for (const Account& a : _accounts)
        if (!a.isClosed())
            open.append(a);
    return sortedByName(std::move(open));
}

QList<Account> AppProvider::closedAccounts() const
{
    QList<Account> closed;
    for (const Account& a : _accounts)
        if (a.isClosed())
            closed.append(a);
    return sortedByName(std::move(closed));
}

QList<HistoryItem> AppProvider::history() const
{
    QList<HistoryItem> items;
    const std::vector<HistoryRef> order = historyOrder(_accounts);
    items.reserve(qsizetype(order.size()));
    for (const HistoryRef& ref : order) {
        const Account& a = _accounts[ref.account];
        items.append(HistoryItem{a, a.events()[ref.event]});
    }
    return items;
}

// Newest first over all accounts. The result holds indexes into the list passed in, so it is good
// only for that list unchanged.
std::vector<HistoryRef> AppProvider::historyOrder(const QList<Account>& accounts)
{
    struct Keyed {
        qint64 usecs;
        HistoryRef ref;
    };
    std::vector<Keyed> keyed;
    qsizetype total = 0;
    for (const Account& a : accounts)
        total += a.events().size();
    keyed.reserve(size_t(total));
    // Entries of one instant in the reverse of the order they were applied, so that a same-instant
    // balance adjustment is listed above the entry it adjusts and the balances read in order.
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const QList<AccountEvent>& events = accounts[i].events();
        for (qsizetype e = events.size() - 1; e >= 0; --e)
            keyed.push_back(Keyed{events[e].date().usecsSinceEpoch(), HistoryRef{qint32(i), qint32(e)}});
    }
    // Stability keeps the reversed order for equal times: e0 and e1 at 10:00 and e2 at 11:00 come
    // out as e2, e1, e0. Equal times in different accounts follow the account order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) { return y.usecs < x.usecs; });
    std::vector<HistoryRef> order;
    order.reserve(keyed.size());
    for (const Keyed& k : keyed)
        order.push_back(k.ref);
    return order;
}

QStringList AppProvider::heldSymbols() const
{
    QStringList symbols;
    for (const Account& a : _accounts)
        if (a.type() == AccountType::shares && a.symbol() && !a.symbol()->isEmpty() && !symbols.contains(*a.symbol()))
            symbols.append(*a.symbol());
    return symbols;
}

// Puts the changed account in the place of the old one. An id that is not held gives an equal
// list, yet still counts as a new revision.
template <class Change> void AppProvider::changeAccounts(const QString& accountId, Change change)
{
    QList<Account> next;
    next.reserve(_accounts.size());
    for (const Account& a : _accounts)
        next.append(a.id() == accountId ? change(a) : a);
    replaceAccounts(std::move(next));
}

// Edits to _accounts go through here: the revision raised is how apply(), loadFromPod() and
// saveToPod() notice a change, the last two across a wait.
void AppProvider::replaceAccounts(QList<Account> next)
{
    _accounts = std::move(next);
    ++_revision;
    emit changed();
}

bool AppProvider::holdsAccount(const QString& accountId) const
{
    return std::any_of(_accounts.cbegin(), _accounts.cend(), [&](const Account& a) { return a.id() == accountId; });
}

bool AppProvider::holdsEntry(const QString& accountId, const QString& entryId) const
{
    for (const Account& a : _accounts)
        if (a.id() == accountId)
            for (const AccountEvent& e : a.events())
                if (e.id() == entryId)
                    return true;
    return false;
}

void AppProvider::addAccount(const Account& account)
{
    // Made again on a copy that already holds it (its earlier save did reach the pod): nothing to add.
    if (holdsAccount(account.id())) {
        emit changed();
        return;
    }
    QList<Account> next{account};
    next.append(_accounts);
    replaceAccounts(std::move(next));
}

void AppProvider::updateAccount(const Account& account)
{
    changeAccounts(account.id(), [&](const Account&) { return account; });
}

void AppProvider::deleteAccount(const QString& accountId)
{
    QList<Account> next;
    for (const Account& a : _accounts)
        if (a.id() != accountId)
            next.append(a);
    replaceAccounts(std::move(next));
}

// Ignoring an entry id that is already there lets the command be made again: if an earlier save
// reached the pod but its answer was lost, the replay does not apply the entry twice.
void AppProvider::recordEvent(const QString& accountId, const AccountEvent& entry)
{
    if (!holdsAccount(accountId) || holdsEntry(accountId, entry.id())) {
        emit changed();
        return;
    }
    changeAccounts(accountId, [&](const Account& a) { return a.applyEvent(entry); });
}

void AppProvider::updateEvent(const QString& accountId, const AccountEvent& entry)
{
    changeAccounts(accountId, [&](const Account& a) {
        QList<AccountEvent> entries = a.events();
        for (AccountEvent& e : entries)
            if (e.id() == entry.id())
                e = entry;
        return a.rebuilt(entries);
    });
}

void AppProvider::deleteEvent(const QString& accountId, const QString& entryId)
{
    changeAccounts(accountId, [&](const Account& a) {
        QList<AccountEvent> entries;
        for (const AccountEvent& e : a.events())
            if (e.id() != entryId)
                entries.append(e);
        return a.rebuilt(entries);
    });
}

// With A and B held, importing B, C and D appends C and D and returns 2. When nothing is new the
// revision stays, so apply() queues no command.
int AppProvider::importAccounts(const QList<Account>& incoming)
{
    QSet<QString> present;
    for (const Account& a : _accounts)
        present.insert(a.id());
    QList<Account> next = _accounts;
    int added = 0;
    for (const Account& a : incoming) {
        if (present.contains(a.id()))
            continue;
        next.append(a);
        ++added;
    }
    if (added > 0)
        replaceAccounts(std::move(next));
    return added;
}

int AppProvider::recordPriceUpdates()
{
    const DateTime now = _clock ? _clock() : DateTime::now();
    QList<Account> next;
    next.reserve(_accounts.size());
    int recorded = 0;
    for (const Account& a : _accounts) {
        if (!shouldRecordPrice(a, now)) {
            next.append(a);
            continue;
        }
        next.append(a.applyEvent(AccountEvent(AccountEventFields{
            .date = now, .type = AccountEventType::priceUpdate, .price = PriceService::price(a.symbol())})));
        ++recorded;
    }
    if (recorded > 0)
        replaceAccounts(std::move(next));
    return recorded;
}

// Runs the command here and queues it for replay on the stored accounts. It will be called again
// on another AppProvider, perhaps more than once, so it must work on the provider it is given and
// not on this one.
void AppProvider::apply(Command command)
{
    const bool onlyCommands = _commandRevision == _revision;
    const quint64 before = _revision;
    command(*this);
    if (_revision == before)
        return; // it changed nothing here; nothing to make again elsewhere
    _unsaved.append(std::move(command));
    // _commandRevision keeps up with _revision only while the changes come through here. From 4
    // and 4 a command gives 5 and 5, and the save can replay. A direct edit then gives 6 against
    // 5, later commands leave the 5 behind, and the save writes the whole list.
    if (onlyCommands)
        _commandRevision = _revision;
}

// The scratch provider is given no store and has no listeners, so the commands neither save nor
// signal to the screen. It takes over the clock, so a command that asks the time uses the same
// source.
QList<Account> AppProvider::replayed(QList<Account> accounts, const QList<Command>& commands, const Clock& clock)
{
    AppProvider scratch;
    scratch._accounts = std::move(accounts);
    scratch._clock = clock;
    for (const Command& command : commands)
        command(scratch);
    return scratch._accounts;
}

void AppProvider::setStartupPhase(StartupPhase phase)
{
    _startupPhase = phase;
    emit changed();
}

QString AppProvider::loadErrorText(const QString& reason)
{
    QString said = reason.trimmed();
    if (!said.endsWith(QLatin1Char('.')) && !said.endsWith(QLatin1Char('!')) && !said.endsWith(QLatin1Char('?')))
        said += QLatin1Char('.');
    return QStringLiteral("Your accounts could not be loaded from your Pod: ") + said
        + QStringLiteral(" Changes are not saved until they load.");
}

// Saves what is unsaved, then loads, and returns the failure text or nothing. A failed save ends
// it there, since loading would replace changes held only in memory.
QCoro::Task<std::optional<QString>> AppProvider::loadFromPod()
{
    QPointer<AppProvider> self(this);
    _isLoading = true;
    emit changed();
    std::optional<QString> failure;
    // With the stored accounts unread nothing may be written, so a change held then is let go.
    if (hasUnsavedChanges() && _loadError.isEmpty()) {
        const SaveResult error = co_await saveToPod();
        if (!self)
            co_return std::nullopt;
        if (error)
            failure = QStringLiteral("Your latest changes are not in your Pod yet and could not be saved now: ")
                + error->detail + QStringLiteral(" They are kept here, and nothing was loaded over them.");
    }
    if (!failure) {
        const quint64 before = _revision;
        AccountsLoad loaded = AccountsLoad::failed(QStringLiteral("no accounts store"));
        if (_store)
            loaded = co_await _store->loadAccounts();
        if (!self)
            co_return std::nullopt;
        if (loaded.failure) {
            _loadError = loadErrorText(*loaded.failure);
            failure = _loadError;
        } else if (_revision != before) {
            // A change made while the load ran is newer than what the pod answered: keep it.
            _loadError.clear();
            failure = QStringLiteral("Your accounts changed here while they loaded; the newer ones are kept.");
        } else {
            _loadError.clear();
            if (!loaded.missing)
                _accounts = std::move(loaded.accounts);
            // A loaded list is a change too, so a comparison of revisions across a wait sees it.
            // Making the other two equal marks everything as saved and lets the next command be
            // replayed.
            ++_revision;
            _savedRevision = _revision;
            _commandRevision = _revision;
            _unsaved.clear();
            noteStored(_accounts);
        }
    }
    _isLoading = false;
    emit changed();
    co_return failure;
}

// On failure the commands stay queued and the saved revision stays put, so a later call sends the
// same changes again.
QCoro::Task<SaveResult> AppProvider::saveToPod()
{
    if (!_loadError.isEmpty()) {
        emit changed();
        co_return SaveFailure{SaveFailure::Kind::unread, _loadError, {}};
    }
    QPointer<AppProvider> self(this);
    // Saves and the writes of putBack() take turns; this guard is held until the coroutine ends.
    // The load error is tested again below because a load may have failed during the wait.
    pod::AsyncFifoLock::Guard turn = co_await _saving.acquire();
    if (!self)
        co_return SaveFailure{SaveFailure::Kind::closing, QStringLiteral("the application is closing"), {}};
    if (!_loadError.isEmpty()) {
        emit changed();
        co_return SaveFailure{SaveFailure::Kind::unread, _loadError, {}};
    }
    const quint64 revision = _revision;
    const qsizetype commands = _unsaved.size();
    const bool replay = commands > 0 && _commandRevision == _revision;
    const QList<Account> written = _accounts;
    AccountsSave saved{_accounts, SaveFailure{SaveFailure::Kind::refused, QStringLiteral("no accounts store"), {}}};
    if (_store && replay) {
        const QList<Command> unsaved = _unsaved;
        const Clock clock = _clock;
        // Captures copies and not this, since the store may call it more than once, or after the
        // provider is gone.
        AccountsChange change
            = [unsaved, clock](const QList<Account>& stored) { return replayed(stored, unsaved, clock); };
        saved = co_await _store->changeAccounts(std::move(change));
    } else if (_store) {
        saved.error = co_await _store->saveAccounts(_accounts);
    }
    if (!self)
        co_return saved.error;
    if (saved.error) {
        // Only an unreachable pod is tried again by timer; after other failures the changes wait
        // for the next call.
        if (saved.error->kind == SaveFailure::Kind::unreachable)
            _retry.start();
        noteFailure(*saved.error);
        emit changed();
        co_return saved.error;
    }
    _retry.stop();
    // Only the commands sent are dropped: if 2 were queued at the start and a third came during
    // the write, the third stays for the next save.
    _unsaved.remove(0, commands);
    const bool wasFailing = _saveFailed || _unreachablePod;
    noteStored(replay ? saved.accounts : written);
    bool others = false;
    if (replay && _revision == revision) {
        // Compared on the pool: the signatures of a large portfolio take long enough to freeze the window.
        const auto differ = [stored = saved.accounts, held = _accounts]() { return !sameAccounts(stored, held); };
        others = co_await pod::offLoop(differ);
        if (!self)
            co_return std::nullopt;
    }
    // Tested again, because an edit may also have arrived while the comparison ran on the pool.
    if (_revision == revision) {
        // Memory is now what the pod holds, other writers' changes included.
        if (replay)
            _accounts = std::move(saved.accounts);
        _commandRevision = _revision;
        _savedRevision = _revision;
        if (others || wasFailing)
            emit changed();
    } else {
        // An edit came during the write: if that began at revision 7 and memory is now at 8, only
        // 7 is marked as saved and memory keeps its newer accounts. max() stops the mark from
        // moving back.
        _savedRevision = std::max(_savedRevision, revision);
        if (wasFailing)
            emit changed();
    }
    co_return std::nullopt;
}

QCoro::Task<SaveResult> AppProvider::putBack(PutBack write)
{
    const SaveFailure closing{SaveFailure::Kind::closing, QStringLiteral("the application is closing"), {}};
    QPointer<AppProvider> self(this);
    std::optional<SaveFailure> failure;
    {
        // The block frees the lock before loadFromPod(), which may call saveToPod(); that waits
        // for the same lock, and with the guard still held here neither would ever go on.
        pod::AsyncFifoLock::Guard turn = co_await _saving.acquire();
        if (!self)
            co_return closing;
        try {
            co_await write();
        } catch (const pod::PodConnectionError& e) {
            failure = SaveFailure{SaveFailure::Kind::unreachable, QString::fromUtf8(e.what()), {}};
        } catch (const std::exception& e) {
            failure = SaveFailure{SaveFailure::Kind::refused, QString::fromUtf8(e.what()), {}};
        }
    }
    if (!self)
        co_return closing;
    if (failure)
        co_return failure;
    // The write went past _accounts, so memory is read afresh. If that load fails the result is
    // unread, although the write itself went through.
    const std::optional<QString> unloaded = co_await loadFromPod();
    if (unloaded && self)
        co_return SaveFailure{SaveFailure::Kind::unread, *unloaded, {}};
    co_return std::nullopt;
}

// Closing leaves the flags alone. The pod is remembered only while it is unreachable, so a refusal
// after a lost connection clears it.
void AppProvider::noteFailure(const SaveFailure& failure)
{
    if (failure.kind == SaveFailure::Kind::closing)
        return;
    _saveFailed = true;
    if (failure.kind == SaveFailure::Kind::unreachable)
        _unreachablePod = failure.pod;
    else
        _unreachablePod.reset(); // the pod answered
}

void AppProvider::noteStored(QList<Account> stored)
{
    _stored = std::move(stored);
    _unreachablePod.reset();
    // A change made while this save ran is still on its way, not failed.
    _saveFailed = false;
}

int AppProvider::notSavedCount() const
{
    if (!_saveFailed || !hasUnsavedChanges())
        return 0;
    // Direct edits queue no command, so the queue can be empty while changes are unsaved; the
    // count is then 1, not 0.
    return std::max(1, int(_unsaved.size()));
}

QSet<QString> AppProvider::notSavedAccountIds() const
{
    QSet<QString> ids;
    if (notSavedCount() == 0)
        return ids;
    // The pointers lead into _stored, which stays unchanged while this runs. An account is listed
    // when it is new or differs from its last stored copy; a deleted one is not, as only held
    // accounts are walked.
    QHash<QString, const Account*> stored;
    for (const Account& a : _stored)
        stored.insert(a.id(), &a);
    for (const Account& a : _accounts) {
        const Account* before = stored.value(a.id());
        if (!before || !(*before == a))
            ids.insert(a.id());
    }
    return ids;
}

// Tells whether the load changed the accounts, and throws when it failed, which includes the case
// where newer edits were kept. The copy taken first is what the result is compared with.
QCoro::Task<bool> AppProvider::refreshFromPod()
{
    QPointer<AppProvider> self(this);
    const QList<Account> before = _accounts;
    const std::optional<QString> failure = co_await loadFromPod();
    if (failure)
        throw std::runtime_error(failure->toStdString());
    if (!self)
        co_return false;
    const auto differ = [before, after = _accounts]() { return !sameAccounts(before, after); };
    const bool changedNow = co_await pod::offLoop(differ);
    co_return changedNow;
}

void AppProvider::retryLoad()
{
    // QCoro tasks start at once and run on without being awaited; the outcome shows through
    // _loadError and changed().
    loadFromPod();
}

namespace {

// Each account's compact form, in byte order (which for UTF-8 is character-code order).
std::vector<std::string> sortedForms(const QList<Account>& accounts)
{
    std::vector<std::string> texts;
    texts.reserve(size_t(accounts.size()));
    for (const Account& a : accounts)
        texts.push_back(encodeAccount(a, PortfolioLayout::compact));
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

// The order of the accounts does not matter: A, B is the same as B, A. Lists that match position
// by position are settled first, without encoding an account.
bool AppProvider::sameAccounts(const QList<Account>& a, const QList<Account>& b)
{
    if (a.size() != b.size())
        return false;
    if (std::equal(a.cbegin(), a.cend(), b.cbegin()))
        return true;
    return sortedForms(a) == sortedForms(b);
}

QString AppProvider::signature(const QList<Account>& accounts)
{
    const std::vector<std::string> texts = sortedForms(accounts);
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += '\x01';
        // JSON must escape control characters inside strings, so the separator cannot be mistaken
        // for part of an account's text.
        joined += texts[i];
    }
    return QString::fromStdString(joined);
}

} // namespace tessary
