#include "app/services/pod_service.h"

#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"
#include "pod/solid/api/app_resources.h"
#include "pod/solid/utils/pod_exceptions.h"

#include <QDebug>

#include <exception>

namespace tessary {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string PodService::buildTtl(const QList<Account>& accounts)
{
    QString subject = kResourceName;
    subject.replace(QLatin1Char('.'), QLatin1Char('_'));
    std::string out;
    const std::string json = encodePortfolio(accounts, PortfolioLayout::compact);
    out.reserve(json.size() + 200);
    out += "@prefix tessary: <" + kOntologyNamespace.toStdString() + "> .\n";
    out += "@prefix xsd:      <http://www.w3.org/2001/XMLSchema#> .\n";
    out += "\n";
    out += "tessary:" + subject.toStdString() + " a tessary:AccountList ;\n";
    out += "  tessary:accounts \"\"\"";
    out += json;
    out += "\"\"\" .\n";
    return out;
}

std::optional<std::string_view> PodService::extractJson(std::string_view document)
{
    // The first `tessary:accounts`, at least one white-space character, `"""`, then anything up to
    // the next `"""`. A candidate that is not followed that way is skipped, as a pattern search would.
    static constexpr std::string_view kPredicate = "tessary:accounts";
    static constexpr std::string_view kQuotes = "\"\"\"";
    size_t from = 0;
    while (true) {
        const size_t at = document.find(kPredicate, from);
        if (at == std::string_view::npos)
            return std::nullopt;
        size_t i = at + kPredicate.size();
        const size_t spaceStart = i;
        while (i < document.size() && isSpace(document[i]))
            ++i;
        if (i > spaceStart && document.substr(i, kQuotes.size()) == kQuotes) {
            const size_t start = i + kQuotes.size();
            const size_t end = document.find(kQuotes, start);
            if (end != std::string_view::npos)
                return trimmed(document.substr(start, end - start));
            return std::nullopt; // no closing quotes anywhere later: no later candidate can close either
        }
        from = at + 1;
    }
}

QList<Account> PodService::accountsFromDocument(std::string_view document)
{
    // Our writer always writes the literal: without it the document is torn or not ours.
    const std::optional<std::string_view> json = extractJson(document);
    if (!json)
        throw FormatError("the accounts document is damaged: it holds no accounts literal");
    if (json->empty())
        return {};
    return decodePortfolio(*json);
}

QCoro::Task<QList<Account>> PodService::readAccounts()
{
    const QString text = co_await pod::readPod(kResourceName);
    co_return accountsFromDocument(text.toStdString());
}

QCoro::Task<AccountsLoad> PodService::loadAccounts()
{
    QString error;
    QString reason;
    bool missing = false;
    try {
        co_return AccountsLoad::of(co_await readAccounts());
    } catch (const pod::ResourceNotExistException& e) {
        error = QString::fromUtf8(e.what());
        missing = true;
    } catch (const pod::PodException& e) {
        error = QString::fromUtf8(e.what());
        reason = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        reason = error;
    }
    qDebug().noquote() << "[PodService] loadAccounts error (" + kResourceName + "): " + error;
    co_return missing ? AccountsLoad::notFound() : AccountsLoad::failed(reason);
}

QCoro::Task<std::optional<QString>> PodService::saveAccounts(QList<Account> accounts)
{
    QString error;
    try {
        const QString text = QString::fromStdString(buildTtl(accounts));
        pod::WriteOptions options;
        options.overwrite = true;
        co_await pod::writePod(kResourceName, text, options);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    qDebug().noquote() << "[PodService] saveAccounts error: " + error;
    co_return error;
}

} // namespace tessary
