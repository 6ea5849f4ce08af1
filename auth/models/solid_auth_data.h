#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tessary::auth {

// The result of a login or refresh.
struct SolidAuthData {
    QString accessToken; // empty when the provider gave none
    QString webId; // empty when none could be found
    QString issuer; // empty when unknown
    QDateTime expiresAt;

    bool isExpired() const { return QDateTime::currentDateTimeUtc() > expiresAt; }
    // Never includes the token.
    QString toString() const;
};

// What the session store gives back.
struct SolidAuthSessionData {
    QString issuerUri;
    QStringList scopes; // empty when none were stored
    QString rsaPrivatePem;
    QString rsaPublicPem;
};

} // namespace tessary::auth
