#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace tessary::auth {

// A login or token operation that could not complete (network, listener, a bad response).
class OidcException : public std::runtime_error {
public:
    explicit OidcException(const QString& message) : std::runtime_error(message.toStdString()) { }
};

// The provider could not be reached (no answer, a network failure, a time-out, a server error):
// says nothing about the login, which is kept for when the server is back.
class ProviderUnreachableException : public OidcException {
public:
    ProviderUnreachableException(const QString& server, const QString& error)
            : OidcException(QStringLiteral("Cannot reach the pod server at %1: %2").arg(server, error))
    {
    }
};

// No browser could be started for the login page.
class BrowserNotOpenedException : public OidcException {
public:
    BrowserNotOpenedException()
            : OidcException(QStringLiteral("No browser could be opened for the login. Set a default web browser on "
                                           "this computer and try again."))
    {
    }
};

// The provider answered with an OAuth error ("invalid_grant", "access_denied", …).
class OidcProtocolException : public OidcException {
public:
    OidcProtocolException(const QString& message, QString error, QString errorDescription,
        std::shared_ptr<const OidcProtocolException> cause = nullptr)
            : OidcException(message), error(std::move(error)), errorDescription(std::move(errorDescription)),
              cause(std::move(cause))
    {
    }

    QString error;
    QString errorDescription; // may be empty
    std::shared_ptr<const OidcProtocolException> cause;
};

} // namespace tessary::auth
