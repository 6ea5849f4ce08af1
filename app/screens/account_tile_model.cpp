/*
 * Works out the texts of one account's tile from its own copy of the account and the moment it was
 * given. The constructor first gets the change since 1 July and the monthly estimate, then runs
 * the make functions once and stores what they return, so later reads are plain lookups. Prices
 * and exchange rates are read at that moment too, so these stored texts do not follow later
 * quotes; a new tile has to be made for them. Tips that read the same for each account are built
 * on request instead.
 */
#include "app/screens/account_tile_model.h"

#include "app/models/money_format.h"
#include "app/pages/tip.h"
#include "app/services/exchange_service.h"
#include "app/services/portfolio_service.h"

#include <QLocale>
#include <QUrl>

#include <cmath>

namespace tessary {

using money_format::currencySymbol;
using money_format::formatCurrencyAmount;
using money_format::formatFixed;
using money_format::formatMoney;

// The change and the estimate are taken from _account, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so _account must stay declared
// ahead of _change and _monthly.
AccountTileModel::AccountTileModel(Account account, DateTime now, bool notSaved, QObject* parent)
        : QObject(parent), _account(std::move(account)), _now(now), _notSaved(notSaved),
          _change(PortfolioService::changeSinceFYStart(_account, now)),
          _monthly(PortfolioService::estimatedMonthly(_account))
{
    // The values fill Texts by position, and all its fields are strings, so two swapped entries
    // would still compile and show the wrong text. Keep this list in the order of the struct. It
    // is filled in the body because several of these functions read _change and _monthly.
    _texts = {makeIcon(), makeSubtitle(), makeLatest(), makeChangeText(), makeChangeTone(), makeChangeTip(),
        makeMonthlyLabel(), makeMonthlyText(), makeMonthlyTip(), _account.holdingStr(), makeAudText(), makeAudTip(),
        makeSecondLine(), QStringLiteral("FY ") + _account.interestFYStr(_now)};
}

QString AccountTileModel::ratesHost()
{
    // Only the host is taken from the base URL, so the tips name the service without scheme or
    // path. AccountsScreenModel also compares this name to tell whether kept tiles still read
    // right.
    return QUrl(ExchangeService::baseUrl()).host();
}

QString AccountTileModel::makeIcon() const
{
    // Being closed outranks the type: a closed term deposit gets the lock, not the schedule icon.
    if (_account.isClosed())
        return QStringLiteral("lock");
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a type is added. Until it has a case, such a type gets the general icon below.
    switch (_account.type()) {
    case AccountType::savings:
        return QStringLiteral("savings");
    case AccountType::termDeposit:
        return QStringLiteral("schedule");
    case AccountType::transaction:
        return QStringLiteral("swap_horiz");
    case AccountType::offset:
        return QStringLiteral("home");
    case AccountType::shares:
        return QStringLiteral("show_chart");
    case AccountType::superannuation:
        return QStringLiteral("beach_access");
    case AccountType::other:
        break;
    }
    return QStringLiteral("account_balance");
}

QString AccountTileModel::makeSubtitle() const
{
    // A missing institution and an empty one are treated alike, so that the subtitle never starts
    // with a lone dash.
    const QString institution = _account.institution().value_or(QString());
    return institution.isEmpty() ? label(_account.type())
                                 : institution + QStringLiteral(" — ") + label(_account.type());
}

QString AccountTileModel::makeLatest() const
{
    const auto last = _account.lastEventDate();
    if (!last)
        return {};
    // The English locale is fixed so that the month name matches the rest of the text whatever
    // language the system uses.
    return QStringLiteral("Latest ")
        + QLocale(QLocale::English).toString(last->toQDateTime().date(), QStringLiteral("d MMM yyyy"));
}

QString AccountTileModel::latestTip() const
{
    return QStringLiteral("\n  **Latest transaction**\n\n  The date of the most recent entry in this account's history "
                          "— tap\n  the account to see the full transaction log.\n\n  ");
}

QString AccountTileModel::makeChangeText() const
{
    if (!_change)
        return QStringLiteral("—");
    // The sign is written separately and the amount loses its own, or a loss would carry two minus
    // signs: -12.5 becomes U+2212 followed by the formatted 12.5. A change of exactly 0 gets a
    // plus.
    const QString sign = *_change >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return sign + formatCurrencyAmount(_account.currency(), std::abs(*_change));
}

QString AccountTileModel::makeChangeTone() const
{
    if (!_change)
        return QStringLiteral("muted");
    // This is the same test as in makeChangeText(), so a plus goes with "primary" and a minus with
    // "error". Change both together.
    return *_change >= 0 ? QStringLiteral("primary") : QStringLiteral("error");
}

QString AccountTileModel::makeChangeTip() const
{
    const bool shares = _account.type() == AccountType::shares;
    // The wording follows how the change is measured: units times price for a shareholding, plain
    // balances for the rest. The closing paragraph is added only when the tile shows a dash, to
    // explain it.
    return tip(QStringLiteral("Change since 1 July"),
        QStringLiteral("The movement in value across the current financial year, comparing\n")
            + (shares ? QStringLiteral("the units held then, valued at the price recorded at the time, against the "
                                       "units held now at the latest price")
                      : QStringLiteral("the balance at the start of the financial year against the balance now"))
            + QStringLiteral(". Quoted in ") + _account.currency()
            + QStringLiteral(": the exchange rate that applied on\n1 July is not recorded, so converting would blend a "
                             "real change with an\nunknown currency movement.")
            + (_change
                    ? QString()
                    : QStringLiteral("\n\nShown as — because there is not enough recorded history to value both ends "
                                     "of the comparison yet.")));
}

QString AccountTileModel::makeMonthlyLabel() const
{
    // This also serves as the heading of the monthly tip, so the label and its tip cannot drift
    // apart.
    return _account.type() == AccountType::offset ? QStringLiteral("Benefit") : QStringLiteral("Monthly");
}

QString AccountTileModel::makeMonthlyText() const
{
    // The test is whether an estimate exists, not whether it is above zero: an estimate of 0 is
    // still shown as an amount.
    return _monthly ? formatCurrencyAmount(_account.currency(), *_monthly) : QString();
}

QString AccountTileModel::makeMonthlyTip() const
{
    const bool offset = _account.type() == AccountType::offset;
    return tip(makeMonthlyLabel(),
        QStringLiteral("What the current balance would ") + (offset ? QStringLiteral("save") : QStringLiteral("earn"))
            + QStringLiteral(" in\na month at ") + _account.rateStr()
            + QStringLiteral(
                ", as a twelfth of the annual rate. An\nestimate only: it takes no account of compounding, "
                "of fees, of any\nconditions attached to a bonus rate, or of the balance changing during\n"
                "the month."));
}

QString AccountTileModel::makeAudText() const
{
    // An AUD balance needs no second figure in AUD, so the text is empty. A shareholding in AUD
    // still gets one, since its tile shows units rather than their worth. The dash below means
    // something else: a value belongs here but cannot be worked out yet.
    if (_account.type() != AccountType::shares && _account.currency() == QLatin1String("AUD"))
        return {};
    const auto aud = PortfolioService::audValue(_account);
    return aud ? QStringLiteral("≈ A$") + formatMoney(*aud) : QStringLiteral("≈ A$ —");
}

QString AccountTileModel::makeAudTip() const
{
    // Stays empty for an AUD account or while there is no rate, and the sentences below read on
    // without it. Otherwise it follows the closing bracket with four decimals, so a rate of 0.65
    // is written as 0.6500.
    QString rateClause;
    if (_account.currency() != QLatin1String("AUD")) {
        if (const auto rate = ExchangeService::rateFromAud(_account.currency()))
            rateClause = QStringLiteral(": A$1 = ") + currencySymbol(_account.currency()) + formatFixed(*rate, 4);
    }
    if (_account.type() != AccountType::shares)
        return tip(QStringLiteral("Normalised to AUD"),
            QStringLiteral("The balance converted to AUD at the ECB daily reference rate\n(") + ratesHost()
                + QStringLiteral(")") + rateClause
                + QStringLiteral(". Shown as — when no rate has been fetched\nyet."));
    // Without a price the sentence still holds, only without the amount.
    const auto price = PortfolioService::priceFor(_account);
    return tip(QStringLiteral("Market value in AUD"),
        QStringLiteral("The units held valued at ")
            + (price ? QStringLiteral("the latest price of ") + formatCurrencyAmount(_account.currency(), *price)
                     : QStringLiteral("the latest price"))
            + QStringLiteral(", converted to AUD at the ECB daily\nreference rate (") + ratesHost()
            + QStringLiteral(")") + rateClause
            + QStringLiteral(". Shown as — until a price\nand rate have been fetched."));
}

QString AccountTileModel::makeSecondLine() const
{
    // A shareholding shows its unit price here in place of an interest rate, with a dash until
    // there is one.
    if (_account.type() == AccountType::shares) {
        const auto price = PortfolioService::priceFor(_account);
        return price ? QStringLiteral("@ ") + formatCurrencyAmount(_account.currency(), *price) : QStringLiteral("@ —");
    }
    // Only a superannuation fund hides a rate of zero; the other types that reach this point show
    // theirs whatever it is.
    if (_account.type() == AccountType::superannuation && _account.currentRate() == 0.0)
        return {};
    return _account.rateStr();
}

QString AccountTileModel::fyTip() const
{
    return tip(QStringLiteral("Income this FY"),
        QStringLiteral("Total earned since 1 July (the current financial year) — interest\n"
                       "including any bonus interest, dividends for a shareholding, or\n"
                       "investment earnings for a superannuation fund."));
}

QString AccountTileModel::recordTip() const
{
    return tip(QStringLiteral("Record"),
        QStringLiteral("Record interest credited, a deposit, an interest rate change, or a\n"
                       "balance update for this account. Each is kept as a dated history\n"
                       "entry.\n\nKey: R"));
}

// Gives its text for a shareholding too; takesStatements() is what tells the view whether
// importing applies.
QString AccountTileModel::statementTip() const
{
    return tip(QStringLiteral("Import statement…"),
        QStringLiteral("Bring in a statement file from your bank (OFX, QFX, QIF or CSV):\n"
                       "its interest and fees become entries, and its closing balance\n"
                       "is checked against the account. Importing it again adds nothing."));
}

// Points to the same alternative as the question asked by AccountsScreenModel::deleteAccount(), so
// keep the two in step.
QString AccountTileModel::deleteTip() const
{
    return tip(QStringLiteral("Delete"),
        QStringLiteral("Delete this account and its entire history. Consider marking the\n"
                       "account as Closed instead to keep its history.\n\nKey: Delete"));
}

} // namespace tessary
