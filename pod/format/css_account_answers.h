#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// How the account-API operations read the server's JSON answers, apart from the requests.
namespace tessary::pod {

// The index's "controls" object, or nothing when the answer is not an object holding one.
std::optional<QJsonObject> accountControls(const QByteArray& body);
// The address controls[group][action], or nothing when it is missing or empty.
std::optional<QUrl> accountControl(const QJsonObject& controls, const char* group, const char* action);
// The answer's "authorization" token, or nothing.
std::optional<QString> accountAuthorization(const QByteArray& body);
// The new pod's address: "pod", or "url" as older account APIs named it.
QString createdPodAddress(const QByteArray& body);
// The password login of `email` (compared without case) in a "passwordLogins" listing.
std::optional<QUrl> passwordLoginFor(const QByteArray& body, const QString& email);

} // namespace tessary::pod
