#pragma once

#include "testing/pod-server/pod_server_fixture.h"

#include <QString>
#include <QStringList>

namespace tessary::pod::testing {

// The Qt application for the event loop and the program's pod session on the test login (made on
// first call).
void ensureApp();

// Signs `account` in through the real authorization-code flow once per process (the login agent
// plays the browser, in a helper process), restores that login here and answers its WebID.
QString loginOnce(const QString& account);
// A new login of `account` each time (for tests that log out).
QString login(const QString& account);

// The body of the login helper program: signs `account` in and leaves the login in the keyring.
int loginInHelper(const QString& account);

// A fresh app folder name, so each test works in folders of its own inside the shared pod.
QString useFreshAppDir(const QString& label);

// Pod requests signed since the login (every request is signed just before it is sent).
quint64 podRequestCount();

// Every line this process has logged so far.
QStringList logLines();

// Values that must never appear in a log line; checked against every line the process logged.
void registerSecret(const QString& secret);

} // namespace tessary::pod::testing
