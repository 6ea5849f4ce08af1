#pragma once

#include "pod/http/pod_http_client.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// Logs a seeded account in through the real authorization-code flow (the login agent plays the
// browser), points the WebID source at it and gives the pod client's signer for that login (the
// session's token and a fresh DPoP proof per request). The secure store is the in-memory one:
// these tests are about the pod, not the keyring.
QCoro::Task<tessary::pod::PodRequestSigner> logInForPodTests(tessary::testing::PodAccount account);

// The same login kept as the app keeps it (the process-wide session with its secure-store record),
// so that the pod library's defaults (session signer, session WebID) apply.
QCoro::Task<void> saveSessionForPodTests(tessary::testing::PodAccount account);

// A login of one account kept for the whole test program; `use` makes it the process-wide session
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
