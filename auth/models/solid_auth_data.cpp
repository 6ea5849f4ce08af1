/*
 * Turns a login result into one line of text, with expiry judged at call time.
 */
#include "auth/models/solid_auth_data.h"

namespace tessary::auth {

QString SolidAuthData::toString() const
{
    // The markers are filled in one pass, so a "%2" inside webId stays as it is.
    return QStringLiteral("SolidAuthData(webId: %1, issuer: %2, expired: %3)")
        .arg(webId, issuer, isExpired() ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace tessary::auth
