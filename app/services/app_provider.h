#pragma once

#include "app/models/account.h"
#include "app/services/accounts_store.h"
#include "app/services/service_http.h"
#include "pod/core/async_fifo_lock.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

struct HistoryItem {
    Account account;
    AccountEvent event;
};

// Where one history row sits: the account's place in the list and the entry's in its history.
struct HistoryRef {
    qint32 account;
    qint32 event;
};

// The one observable state of the finance tracker: the accounts in memory and the start-up phase.
// Every change operation works on memory only and ends with `changed` (the screens redraw);
// saving is the caller's next step. Operations by account id act on every account with that id
// (an import may bring two) and change nothing, apart from notifying, when there is none.
// Adding an account or recording an entry whose id is already there changes nothing either, so
// that a change made again on a copy that already holds it (a save whose answer was lost) is
// never doubled; edits and deletes name the account or entry they change.
//
// A user's change goes in as a command (`apply`): it changes memory at once and is kept until
// saved, so that a save that finds the pod changed by someone else makes it again on their copy.
// Saves run one at a time.
//
// A load that fails for any reason but a missing document sets `loadError`; until a load
// succeeds every save is refused, so what the pod holds is never written over unread.
class AppProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(StartupPhase startupPhase READ startupPhase NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY changed)
    Q_PROPERTY(int notSavedCount READ notSavedCount NOTIFY changed)
    Q_PROPERTY(bool podUnreachable READ podUnreachable NOTIFY changed)

public:
    enum class StartupPhase { idle, unlocking, loading, ready };
    Q_ENUM(StartupPhase)

    using Command = std::function<void(AppProvider&)>;

    explicit AppProvider(std::shared_ptr<AccountsStore> store = nullptr, QObject* parent = nullptr);

    void setClock(Clock clock); // an empty clock restores the system's
    // After a save the pod did not answer, how long until the changes are saved again; again after
    // each such failure, until one is stored or answered otherwise.
    void setRetryInterval(std::chrono::milliseconds interval) { _retry.setInterval(interval); }
    bool retryScheduled() const { return _retry.isActive(); }
    // Runs each automatic retry, so that the window can count it as a write in flight like any other.
    using WriteTracker = std::function<QCoro::Task<void>(QCoro::Task<void>)>;
    void setWriteTracker(WriteTracker tracker) { _trackWrite = std::move(tracker); }

    const QList<Account>& accounts() const { return _accounts; }
    bool isLoading() const { return _isLoading; }
    StartupPhase startupPhase() const { return _startupPhase; }
    // Empty while saving is allowed; otherwise the banner text of the failed load.
    QString loadError() const { return _loadError; }
    // True when memory holds a change the pod may not have yet (its save failed or still runs).
    bool hasUnsavedChanges() const { return _savedRevision < _revision; }
    // After a failed save, how many changes memory holds that the pod may not have (at least one);
    // 0 while no save has failed since the last one stored, a save in progress included.
    int notSavedCount() const;
    // The ids of the accounts those changes touch (an account added, edited or given an entry).
    QSet<QString> notSavedAccountIds() const;
    // The last save found no pod to answer; cleared by the next answer of a save or load.
    bool podUnreachable() const { return _unreachablePod.has_value(); }
    // The unreachable pod's host and port, when known.
    QString unreachablePod() const { return _unreachablePod.value_or(QString()); }

    bool busy() const;
    QList<Account> openAccounts() const;
    QList<Account> closedAccounts() const;
    QList<Account> allAccounts() const { return _accounts; }
    QList<HistoryItem> history() const; // most recent first
    // The rows of `history` for these accounts, in its order, as places rather than copies.
    static std::vector<HistoryRef> historyOrder(const QList<Account>& accounts);
    QStringList heldSymbols() const;

    void addAccount(const Account& account);
    void updateAccount(const Account& account);
    void deleteAccount(const QString& accountId);
    void recordEvent(const QString& accountId, const AccountEvent& entry);
    void updateEvent(const QString& accountId, const AccountEvent& entry);
    void deleteEvent(const QString& accountId, const QString& entryId);
    int importAccounts(const QList<Account>& incoming);
    int recordPriceUpdates();
    void setStartupPhase(StartupPhase phase);

    // Runs the command on memory and keeps it for the next save.
    void apply(Command command);
    // The accounts as the commands, run in order, leave `accounts`.
    static QList<Account> replayed(QList<Account> accounts, const QList<Command>& commands, const Clock& clock = {});

    // Through the accounts store; without one a load keeps the accounts and a save fails.
    // A change not yet in the pod is saved again first; when that fails the change is kept and
    // nothing is loaded. Absent when memory now matches the pod (or there is no document yet),
    // else what went wrong. Never raises.
    QCoro::Task<std::optional<QString>> loadFromPod();
    // Absent on success; refused (nothing written, `unread`) while `loadError` is set.
    // When memory changed only by commands, they are made again on the stored accounts and memory
    // becomes what was written; otherwise memory replaces the stored accounts. On any failure the
    // changes are kept for the next save, which makes them again on what the pod then holds.
    [[nodiscard]] QCoro::Task<SaveResult> saveToPod();
    // Writes a kept copy back over the pod's document (`write` raises when it could not, another
    // writer having mended the document meanwhile, say), one at a time with the saves, then loads
    // what the pod holds. A failure leaves memory and its unsaved changes as they were.
    using PutBack = std::function<QCoro::Task<void>()>;
    [[nodiscard]] QCoro::Task<SaveResult> putBack(PutBack write);
    // True when the load brought accounts that differ from those held before; raises with the
    // text of loadFromPod when it did not bring the pod's accounts.
    QCoro::Task<bool> refreshFromPod();
    // The retry action of the load-failure banner.
    Q_INVOKABLE void retryLoad();

    static QString loadErrorText(const QString& reason);

    // Equal for two lists holding the same accounts in any order.
    static QString signature(const QList<Account>& accounts);
    // Whether two lists hold the same accounts in any order (their signatures are equal), without
    // building the signatures' text when the lists agree in order.
    static bool sameAccounts(const QList<Account>& a, const QList<Account>& b);

Q_SIGNALS:
    void changed();

private:
    bool holdsAccount(const QString& accountId) const;
    bool holdsEntry(const QString& accountId, const QString& entryId) const;
    template <class Change> void changeAccounts(const QString& accountId, Change change);
    void replaceAccounts(QList<Account> next);
    void noteFailure(const SaveFailure& failure);
    void noteStored(QList<Account> stored);
    QCoro::Task<void> retrySave();

    std::shared_ptr<AccountsStore> _store;
    Clock _clock;
    QList<Account> _accounts;
    bool _isLoading = false;
    StartupPhase _startupPhase = StartupPhase::idle;
    QString _loadError;
    // Every change counts up; the pod is known to hold the list as of _savedRevision.
    quint64 _revision = 0;
    quint64 _savedRevision = 0;
    // The commands not yet saved, in order; _commandRevision is the revision they account for
    // (behind _revision once memory changed otherwise).
    QList<Command> _unsaved;
    quint64 _commandRevision = 0;
    // What the pod is known to hold (as of the last load or stored save), and whether a save failed since.
    QList<Account> _stored;
    bool _saveFailed = false;
    std::optional<QString> _unreachablePod;
    pod::AsyncFifoLock _saving;
    QTimer _retry;
    WriteTracker _trackWrite;
};

using StartupPhase = AppProvider::StartupPhase;

} // namespace tessary
