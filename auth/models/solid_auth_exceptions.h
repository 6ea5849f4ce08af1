#pragma once

#include <QString>

#include <stdexcept>

namespace tessary::auth {

// The WebID profile could not be read for issuer discovery.
class SolidAuthDiscoveryException : public std::runtime_error {
public:
    SolidAuthDiscoveryException(const QString& webId, const QString& message)
            : std::runtime_error(("SolidAuthDiscoveryException(" + webId + "): " + message).toStdString()),
              webId(webId), message(message)
    {
    }
    QString webId;
    QString message;
};

// The login produced no user.
class SolidAuthTokenException : public std::runtime_error {
public:
    explicit SolidAuthTokenException(const QString& message)
            : std::runtime_error(("SolidAuthTokenException: " + message).toStdString()), message(message)
    {
    }
    QString message;
};

} // namespace tessary::auth
