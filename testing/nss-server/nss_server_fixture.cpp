/*
 * Gives tests the address, certificate file and accounts of the running Node Solid Server, read
 * from a JSON file. The first nssServer() call loads and checks the file, and later calls return
 * the same object. A load that throws stores nothing, so the next call tries again.
 */
#include "testing/nss-server/nss_server_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace tessary::testing {
namespace {

NssServerInfo load()
{
    // Unset and empty both come back as an empty array, so either one selects the path built in at
    // compile time.
    const QByteArray overridden = qgetenv("TESSARY_NSS_SERVER_INFO");
    QFile file(
        overridden.isEmpty() ? QStringLiteral(TESSARY_NSS_SERVER_INFO_PATH) : QString::fromLocal8Bit(overridden));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Node Solid Server not running (no " + file.fileName().toStdString()
            + "); run the tests through ctest so the nss_server fixture starts it");
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    NssServerInfo info;
    info.baseUrl = root.value("baseUrl").toString();
    info.caFile = root.value("caFile").toString();
    info.redirectUri = root.value("redirectUri").toString();
    for (const QJsonValue& value : root.value("accounts").toArray()) {
        const QJsonObject a = value.toObject();
        // The values are matched to NssAccount by position. All members are strings, so a changed
        // order would still compile and silently mix them up.
        info.accounts.push_back({a.value("name").toString(), a.value("email").toString(),
            a.value("username").toString(), a.value("password").toString(), a.value("securityKey").toString(),
            a.value("webId").toString(), a.value("podUrl").toString()});
    }
    // Broken JSON parses to an empty object and is caught here too.
    if (info.baseUrl.isEmpty() || info.caFile.isEmpty() || info.accounts.empty())
        throw std::runtime_error("Node Solid Server info is incomplete: " + file.fileName().toStdString());
    return info;
}

} // namespace

// The reference points into `accounts` and lasts only while that vector is unchanged.
const NssAccount& NssServerInfo::account(const QString& name) const
{
    for (const NssAccount& a : accounts)
        if (a.name == name)
            return a;
    throw std::out_of_range("no seeded Node Solid Server account named " + name.toStdString());
}

const NssServerInfo& nssServer()
{
    static const NssServerInfo info = load();
    return info;
}

} // namespace tessary::testing
