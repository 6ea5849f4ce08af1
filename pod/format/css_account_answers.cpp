/*
 * Picks single values out of the account API's JSON answers. A body that does not parse, a missing
 * member and a member of the wrong type all end the same way, as nothing or an empty string, so
 * callers can't tell them apart.
 */
#include "pod/format/css_account_answers.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace tessary::pod {
namespace {

QJsonObject objectOf(const QByteArray& body)
{
    // A body that fails to parse, or holds an array, gives an empty object, so lookups on it
    // simply find nothing.
    return QJsonDocument::fromJson(body).object();
}

} // namespace

std::optional<QJsonObject> accountControls(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject() || !doc.object().value(QStringLiteral("controls")).isObject())
        return std::nullopt;
    return doc.object().value(QStringLiteral("controls")).toObject();
}

std::optional<QUrl> accountControl(const QJsonObject& controls, const char* group, const char* action)
{
    // A missing group turns into an empty object, so the one string check below covers both
    // levels.
    const QJsonValue value = controls.value(QLatin1String(group)).toObject().value(QLatin1String(action));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return QUrl(value.toString());
}

std::optional<QString> accountAuthorization(const QByteArray& body)
{
    const QJsonValue token = objectOf(body).value(QStringLiteral("authorization"));
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;
    return token.toString();
}

QString createdPodAddress(const QByteArray& body)
{
    const QJsonObject answer = objectOf(body);
    const QString pod = answer.value(QLatin1String("pod")).toString();
    // "pod" wins when both are present; with neither the result is an empty string.
    return pod.isEmpty() ? answer.value(QLatin1String("url")).toString() : pod;
}

std::optional<QUrl> passwordLoginFor(const QByteArray& body, const QString& email)
{
    const QJsonObject byEmail = objectOf(body).value(QStringLiteral("passwordLogins")).toObject();
    std::optional<QUrl> entry;
    // Walks the entries because a direct key lookup would be case-sensitive. Should several keys
    // differ only in case, the last string entry wins.
    for (auto it = byEmail.begin(); it != byEmail.end(); ++it)
        if (it.key().compare(email, Qt::CaseInsensitive) == 0 && it.value().isString())
            entry = QUrl(it.value().toString());
    return entry;
}

} // namespace tessary::pod
