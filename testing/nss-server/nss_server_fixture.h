#pragma once

#include <QString>

#include <vector>

namespace tessary::testing {

// One account seeded on the shared Node Solid Server. The server runs single-user: the account's
// pod is the whole server.
struct NssAccount {
    QString name;
    QString email;
    QString username; // what its HTML login form asks for
    QString password;
    // The security key of the app's folder in this pod, for every test that sets it up or unlocks it.
    QString securityKey;
    QString webId;
    QString podUrl;
};

struct NssServerInfo {
    QString baseUrl; // "https://localhost:PORT/"
    QString caFile; // the PEM of the run's test CA, which signed the server's certificate
    QString redirectUri; // the loopback address the app registers
    std::vector<NssAccount> accounts;

    // The account called `name`; throws std::out_of_range when not seeded.
    const NssAccount& account(const QString& name) const;
};

// What the nss_server fixture published for this build tree (or the file named by
// TESSARY_NSS_SERVER_INFO). Read once; throws std::runtime_error when the server is not running.
const NssServerInfo& nssServer();

} // namespace tessary::testing
