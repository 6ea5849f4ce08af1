#pragma once

#include "pod/http/pod_http_client.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// Logs a seeded account in through the real authorization-code flow (the login agent plays the
// browser) and gives a pod session's setup for that login: its WebID and a signer with its token
// and a fresh DPoP proof per request. The secure store is the in-memory one: these tests are about
// the pod, not the keyring.
QCoro::Task<tessary::pod::PodSessionSetup> logInForPodTests(tessary::testing::PodAccount account);

// The same login kept as the app keeps it (the process-wide login with its secure-store record), so
// that a session on the login (loginSessionSetup) works for it.
QCoro::Task<void> saveSessionForPodTests(tessary::testing::PodAccount account);

// A login of one account kept for the whole test program; `use` makes it the process-wide login
// again (no new login), so one program can act as several users in turn.
class PodTestSession {
public:
    static QCoro::Task<PodTestSession> logIn(tessary::testing::PodAccount account);
    QCoro::Task<void> use() const;
    const QString& webId() const;

private:
    struct Login;
    std::shared_ptr<const Login> _login;
};
