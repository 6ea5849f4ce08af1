#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace tessary::auth {

// What a restored login needs before its first request, learned once and kept beside the stored
// session, so that a new process starts on it without asking again: the provider's discovery
// document, the server clock's offset and the storage root of the WebID. No secret is in it.
struct LoginFacts {
    QDateTime keptAt; // UTC, when they were learned
    QString issuer;
    QJsonObject discovery;
    std::chrono::milliseconds clockOffset{0};
    QString webId;
    QString storageRoot;

    friend bool operator==(const LoginFacts&, const LoginFacts&) = default;
};

// After this long the facts are learned afresh, whether or not a request was refused.
inline constexpr std::chrono::hours kLoginFactsLifetime{24};

bool isFresh(const LoginFacts& facts, const QDateTime& now);
// The same facts, apart from when they were learned and clock offsets closer than proofs care about.
bool sameFacts(const LoginFacts& a, const LoginFacts& b);

QString loginFactsJson(const LoginFacts& facts);
// Nothing for a text that is not such a record.
std::optional<LoginFacts> loginFactsFromJson(const QString& text);

} // namespace tessary::auth
