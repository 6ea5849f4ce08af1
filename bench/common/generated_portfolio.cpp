/*
 * Builds the benchmark accounts from a fixed-seed random generator: each account gets an opening
 * event, then a run of random events of the kinds its type offers. A single generator runs through
 * all accounts, so adding, dropping or reordering a draw changes every value after it.
 */
#include "bench/common/generated_portfolio.h"

#include <cmath>
#include <random>

namespace tessary {

// Deterministic: the same portfolio on every run and every machine.
QList<Account> generatedPortfolio()
{
    std::mt19937_64 rng(20250701);
    std::uniform_real_distribution<double> money(0.01, 5000);
    const QString notes[] = {QStringLiteral("Zinsgutschrift für März"), QStringLiteral("café ☕ top-up"),
        QStringLiteral("年度分红"), QStringLiteral("rent \"share\"\nsecond line"), QString()};
    QList<Account> accounts;
    const DateTime start = DateTime::fromLocal(QDate(2015, 1, 1), QTime(9, 0));
    for (int a = 0; a < kGeneratedAccounts; ++a) {
        const AccountType type = kAllAccountTypes[size_t(a) % kAllAccountTypes.size()];
        const bool shares = type == AccountType::shares;
        QList<AccountEvent> events;
        // 100000 / 200 gives 500 entries per account, the opening event included, so the loop
        // below starts at 1.
        const int count = kGeneratedEntries / kGeneratedAccounts;
        events.reserve(count);
        events.append(AccountEvent({.date = start,
            .type = AccountEventType::created,
            .amount = shares ? 100 : 10000,
            .price = shares ? std::optional<double>(12.5) : std::nullopt,
            .rate = 4.5}));
        const QList<AccountEventType>& kinds = kindsOffered(type);
        for (int i = 1; i < count; ++i) {
            const AccountEventType kind = kinds[qsizetype(rng() % quint64(kinds.size()))];
            // Entry i falls in the first hour of its own eight-hour slot, so dates strictly
            // increase: i = 3 lands 24 to 25 hours after the start.
            AccountEventFields f{.date = start.addSecs(qint64(i) * 86400 / 3 + qint64(rng() % 3600)), .type = kind};
            // Drawn for every kind, even where unused, and rounded to cents.
            const double x = std::round(money(rng) * 100) / 100;
            switch (kind) {
            case AccountEventType::rateChange:
                f.rate = std::round(money(rng)) / 1000;
                break;
            case AccountEventType::priceUpdate:
                f.price = x / 100;
                break;
            case AccountEventType::interest:
                f.amount = x / 100;
                // Odd entries get a bonus of a tenth of the amount: x = 1250 gives 12.5 and 1.25.
                f.bonus = i % 2 ? std::optional<double>(x / 1000) : std::nullopt;
                break;
            case AccountEventType::buy:
            case AccountEventType::sell:
                f.amount = double(rng() % 50 + 1);
                f.price = x / 100;
                break;
            default:
                f.amount = x;
            }
            // Every fifth entry (i = 4, 9, ...) picks the null string and so keeps its note unset.
            const QString& note = notes[size_t(i) % std::size(notes)];
            if (!note.isEmpty())
                f.note = note;
            events.append(AccountEvent(f));
        }
        // Account 0 is both closed and in USD; account 17 is closed but in AUD.
        Account account(AccountFields{.name = QStringLiteral("Account %1 — ümlaut").arg(a),
            .institution = QStringLiteral("Bank %1").arg(a % 7),
            .type = type,
            .symbol = shares ? std::optional<QString>(QStringLiteral("S%1.AX").arg(a)) : std::nullopt,
            .currency = a % 3 ? QStringLiteral("AUD") : QStringLiteral("USD"),
            .isClosed = a % 17 == 0});
        accounts.append(account.rebuilt(events));
    }
    return accounts;
}

} // namespace tessary
