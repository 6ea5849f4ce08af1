/*
 * Turns login facts into a compact JSON record and back, and decides whether kept facts may still
 * be used and whether new ones differ enough to be written. Both directions must use the same key
 * names and the same date format, or a stored record reads back as nothing.
 */
#include "auth/session/login_facts.h"

#include <QJsonDocument>

namespace tessary::auth {

bool isFresh(const LoginFacts& facts, const QDateTime& now)
{
    // The age is negative when the clock was set back after the facts were kept; they are not
    // fresh then. With 24 hours, 86399 s is fresh and 86400 s is not.
    const qint64 age = facts.keptAt.secsTo(now);
    return facts.keptAt.isValid() && age >= 0
        && age < std::chrono::duration_cast<std::chrono::seconds>(kLoginFactsLifetime).count();
}

bool sameFacts(const LoginFacts& a, const LoginFacts& b)
{
    // Proofs are accepted a few minutes either side; a few seconds of drift change nothing.
    const auto drift = a.clockOffset - b.clockOffset;
    return a.issuer == b.issuer && a.discovery == b.discovery && a.webId == b.webId && a.storageRoot == b.storageRoot
        && drift < std::chrono::seconds(5) && drift > -std::chrono::seconds(5);
}

QString loginFactsJson(const LoginFacts& facts)
{
    const QJsonObject record{{"kept_at", facts.keptAt.toString(Qt::ISODateWithMs)}, {"issuer", facts.issuer},
        {"discovery", facts.discovery}, {"clock_offset_ms", double(facts.clockOffset.count())}, {"web_id", facts.webId},
        {"storage_root", facts.storageRoot}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

std::optional<LoginFacts> loginFactsFromJson(const QString& text)
{
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    LoginFacts facts;
    facts.keptAt = QDateTime::fromString(record.value("kept_at").toString(), Qt::ISODateWithMs);
    facts.issuer = record.value("issuer").toString();
    facts.discovery = record.value("discovery").toObject();
    // A missing offset reads as 0 and does not void the record, unlike the fields checked below.
    facts.clockOffset = std::chrono::milliseconds(qint64(record.value("clock_offset_ms").toDouble()));
    facts.webId = record.value("web_id").toString();
    facts.storageRoot = record.value("storage_root").toString();
    if (!facts.keptAt.isValid() || facts.issuer.isEmpty() || facts.discovery.isEmpty() || facts.webId.isEmpty()
        || facts.storageRoot.isEmpty())
        return std::nullopt;
    return facts;
}

} // namespace tessary::auth
