#pragma once

#include "app/models/account.h"
#include "app/services/accounts_store.h"
#include "app/services/service_http.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tessary {

struct HistoryItem {
    Account account;
    AccountEvent event;
};

// The one observable state of the finance tracker: the accounts in memory and the start-up phase.
// Every change operation works on memory only and ends with `changed` (the screens redraw);
// saving is the caller's next step. Operations by account id act on every account with that id
// (an import may bring two) and change nothing, apart from notifying, when there is none.
class AppProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(StartupPhase startupPhase READ startupPhase NOTIFY changed)

public:
    enum class StartupPhase { idle, unlocking, loading, ready };
    Q_ENUM(StartupPhase)

    explicit AppProvider(std::shared_ptr<AccountsStore> store = nullptr, QObject* parent = nullptr);

    void setClock(Clock clock); // an empty clock restores the system's

    const QList<Account>& accounts() const { return m_accounts; }
    bool isLoading() const { return m_isLoading; }
    StartupPhase startupPhase() const { return m_startupPhase; }

    bool busy() const;
    QList<Account> openAccounts() const;
    QList<Account> closedAccounts() const;
    QList<Account> allAccounts() const { return m_accounts; }
    QList<HistoryItem> history() const; // most recent first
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

    // Through the accounts store; without one a load keeps the accounts and a save fails.
    QCoro::Task<> loadFromPod();
    QCoro::Task<std::optional<QString>> saveToPod(); // absent on success, else the error's text
    // True when the load brought accounts that differ from those held before.
    QCoro::Task<bool> refreshFromPod();

    // Equal for two lists holding the same accounts in any order.
    static QString signature(const QList<Account>& accounts);

signals:
    void changed();

private:
    template <class Change>
    void changeAccounts(const QString& accountId, Change change);

    std::shared_ptr<AccountsStore> m_store;
    Clock m_clock;
    QList<Account> m_accounts;
    bool m_isLoading = false;
    StartupPhase m_startupPhase = StartupPhase::idle;
};

using StartupPhase = AppProvider::StartupPhase;

} // namespace tessary
