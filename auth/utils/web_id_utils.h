#pragma once

#include <QCoroTask>
#include <QString>

namespace tessary::auth {

namespace WebIdUtils {

// The Solid-OIDC issuer named by a WebID profile (JSON-LD or Turtle), or the origin of the
// address when the profile names none; a server address whose root cannot be read is its own
// issuer when it serves the discovery document. Throws SolidAuthDiscoveryException when the
// profile cannot be fetched.
QCoro::Task<QString> getIssuer(QString webIdOrServer);

// The issuer out of a fetched profile body, or empty text.
QString issuerFromProfile(const QByteArray& body);

} // namespace WebIdUtils

} // namespace tessary::auth
