#pragma once

#include <QString>

#include <vector>

namespace tessary::testing {

// One seeded account with its own pod on the shared test pod server.
struct PodAccount {
    QString name;
    QString email;
    QString password;
    QString webId;
    QString podUrl;
};

struct PodServerInfo {
    QString baseUrl; // "http://localhost:PORT/"
    QString clientId; // the client identifier document, a public resource on the server
    QString redirectUri; // the loopback address that document lists
    std::vector<PodAccount> accounts;

    // The account called `name` ("alice", "bob", …); throws std::out_of_range when not seeded.
    const PodAccount& account(const QString& name) const;
};

// What the pod_server fixture published for this build tree (or the file named by
// TESSARY_POD_SERVER_INFO). Read once; throws std::runtime_error when the server is not running.
const PodServerInfo& podServer();

} // namespace tessary::testing
