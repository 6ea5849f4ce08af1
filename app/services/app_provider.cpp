#include "app/services/app_provider.h"

#include "app/models/portfolio_json.h"
#include "app/services/price_service.h"

#include <QSet>

#include <algorithm>
#include <cmath>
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
    : QObject(parent), m_store(std::move(store))
{
}

void AppProvider::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

bool AppProvider::busy() const
{
    return m_isLoading || m_startupPhase == StartupPhase::unlocking || m_startupPhase == StartupPhase::loading;
}

QList<Account> AppProvider::openAccounts() const
{
    QList<Account> open;
    for (const Account& a : m_accounts)
        if (!a.isClosed())
            open.append(a);
    return sortedByName(std::move(open));
}

QList<Account> AppProvider::closedAccounts() const
{
    QList<Account> closed;
    for (const Account& a : m_accounts)
        if (a.isClosed())
            closed.append(a);
    return sortedByName(std::move(closed));
}

QList<HistoryItem> AppProvider::history() const
{
    QList<HistoryItem> items;
    for (const Account& a : m_accounts)
        for (const AccountEvent& e : a.events())
            items.append(HistoryItem{a, e});
    std::stable_sort(items.begin(), items.end(),
                     [](const HistoryItem& x, const HistoryItem& y) { return y.event.date() < x.event.date(); });
    return items;
}

QStringList AppProvider::heldSymbols() const
{
    QStringList symbols;
    for (const Account& a : m_accounts)
        if (a.type() == AccountType::shares && a.symbol() && !a.symbol()->isEmpty() && !symbols.contains(*a.symbol()))
            symbols.append(*a.symbol());
    return symbols;
}

template <class Change>
void AppProvider::changeAccounts(const QString& accountId, Change change)
{
    QList<Account> next;
    next.reserve(m_accounts.size());
    for (const Account& a : m_accounts)
        next.append(a.id() == accountId ? change(a) : a);
    m_accounts = std::move(next);
    emit changed();
}

void AppProvider::addAccount(const Account& account)
{
    QList<Account> next{account};
    next.append(m_accounts);
    m_accounts = std::move(next);
    emit changed();
}

void AppProvider::updateAccount(const Account& account)
{
    changeAccounts(account.id(), [&](const Account&) { return account; });
}

void AppProvider::deleteAccount(const QString& accountId)
{
    QList<Account> next;
    for (const Account& a : m_accounts)
        if (a.id() != accountId)
            next.append(a);
    m_accounts = std::move(next);
    emit changed();
}

void AppProvider::recordEvent(const QString& accountId, const AccountEvent& entry)
{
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

int AppProvider::importAccounts(const QList<Account>& incoming)
{
    QSet<QString> present;
    for (const Account& a : m_accounts)
        present.insert(a.id());
    QList<Account> next = m_accounts;
    int added = 0;
    for (const Account& a : incoming) {
        if (present.contains(a.id()))
            continue;
        next.append(a);
        ++added;
    }
    if (added > 0) {
        m_accounts = std::move(next);
        emit changed();
    }
    return added;
}

int AppProvider::recordPriceUpdates()
{
    const DateTime now = m_clock ? m_clock() : DateTime::now();
    QList<Account> next;
    next.reserve(m_accounts.size());
    int recorded = 0;
    for (const Account& a : m_accounts) {
        if (!shouldRecordPrice(a, now)) {
            next.append(a);
            continue;
        }
        next.append(a.applyEvent(AccountEvent(AccountEventFields{
            .date = now, .type = AccountEventType::priceUpdate, .price = PriceService::price(a.symbol())})));
        ++recorded;
    }
    if (recorded > 0) {
        m_accounts = std::move(next);
        emit changed();
    }
    return recorded;
}

void AppProvider::setStartupPhase(StartupPhase phase)
{
    m_startupPhase = phase;
    emit changed();
}

QCoro::Task<> AppProvider::loadFromPod()
{
    m_isLoading = true;
    emit changed();
    std::optional<QList<Account>> loaded;
    if (m_store)
        loaded = co_await m_store->loadAccounts();
    if (loaded)
        m_accounts = std::move(*loaded);
    m_isLoading = false;
    emit changed();
}

QCoro::Task<std::optional<QString>> AppProvider::saveToPod()
{
    std::optional<QString> error = QStringLiteral("no accounts store");
    if (m_store)
        error = co_await m_store->saveAccounts(m_accounts);
    if (error)
        emit changed();
    co_return error;
}

QCoro::Task<bool> AppProvider::refreshFromPod()
{
    const QString before = signature(m_accounts);
    co_await loadFromPod();
    co_return signature(m_accounts) != before;
}

QString AppProvider::signature(const QList<Account>& accounts)
{
    std::vector<std::string> texts;
    texts.reserve(size_t(accounts.size()));
    for (const Account& a : accounts)
        texts.push_back(encodeAccount(a, PortfolioLayout::compact));
    // Byte order of UTF-8 is character-code order.
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += '\x01';
        joined += texts[i];
    }
    return QString::fromStdString(joined);
}

} // namespace tessary
