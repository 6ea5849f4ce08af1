/*
 * Gives tests the address, client identifier and seeded accounts of the shared pod server, read
 * from a JSON file. podServer() loads it on first use and keeps it for the life of the process, so
 * TESSARY_POD_SERVER_INFO has to be set before that call. A failed load is not kept, and the next
 * call reads the file again.
 */
#include "testing/pod-server/pod_server_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace tessary::testing {

namespace {

QString infoPath()
{
    const QByteArray overridden = qgetenv("TESSARY_POD_SERVER_INFO");
    return overridden.isEmpty() ? QStringLiteral(TESSARY_POD_SERVER_INFO_PATH) : QString::fromLocal8Bit(overridden);
}

PodServerInfo load()
{
    QFile file(infoPath());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("pod server not running (no " + file.fileName().toStdString()
            + "); run the tests through ctest so the pod_server fixture starts it");
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    PodServerInfo info;
    info.baseUrl = root.value("baseUrl").toString();
    info.clientId = root.value("clientId").toString();
    info.redirectUri = root.value("redirectUri").toString();
    for (const QJsonValue& value : root.value("accounts").toArray()) {
        const QJsonObject a = value.toObject();
        // Filled by position, so this order must follow the members of PodAccount.
        info.accounts.push_back({a.value("name").toString(), a.value("email").toString(),
            a.value("password").toString(), a.value("webId").toString(), a.value("podUrl").toString()});
    }
    // Unreadable JSON also ends up here, as an empty object. clientId and redirectUri are not
    // checked.
    if (info.baseUrl.isEmpty() || info.accounts.empty())
        throw std::runtime_error("pod server info is incomplete: " + file.fileName().toStdString());
    return info;
}

} // namespace

// Returns the first match, as a reference into `accounts`; copying the PodServerInfo does not
// extend its life.
const PodAccount& PodServerInfo::account(const QString& name) const
{
    for (const PodAccount& a : accounts)
        if (a.name == name)
            return a;
    throw std::out_of_range("no seeded pod account named " + name.toStdString());
}

const PodServerInfo& podServer()
{
    static const PodServerInfo info = load();
    return info;
}

} // namespace tessary::testing
