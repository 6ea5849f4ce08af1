#pragma once

#include "pod/tests/pod_test_login.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Several seeded users of the test pod server in one test program, each with a set-up pod in a
// fresh app folder, and what another client writes when it shares something with one of them.
namespace tessary::pod::testing_support {

class Actors {
public:
    // Logs the accounts in (once per program), picks a fresh app folder and sets up each pod.
    void setUp(const QStringList& names, const QString& label);
    // Makes `name` the logged-in user with its security key and no cached keys of the others.
    void actAs(const QString& name);
    QString webId(const QString& name) const;
    QString securityKey(const QString& name) const;

    // As the current user: adds the entry for `resourceUrl` to the shared-keys file of
    // `readerWebId`, sealed with the reader's public key (or with a key pair nobody holds).
    void grantSharedKey(const QString& readerWebId, const QString& resourceUrl, const QByteArray& key,
        const QString& modes, bool sealedForSomeoneElse = false);

private:
    QMap<QString, QString> _webIds;
};

// The RSA public key of a user as PEM, from the public-key file of the user's pod.
QByteArray publicKeyPem(const QString& webId);
// Base64 of RSAES-PKCS1-v1_5 of `plain` for the holder of `publicPem`.
QString sealFor(const QByteArray& publicPem, const QByteArray& plain);

} // namespace tessary::pod::testing_support
