#pragma once

#include "pod/core/pod_exceptions.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessary::pod {

// Raised by the account-API operations; what() is "TypeName: message".
class CssAccountApiNotSupportedException : public PodException {
public:
    explicit CssAccountApiNotSupportedException(const QString& message)
            : PodException("CssAccountApiNotSupportedException", message)
    {
    }
};

class CssEmailAlreadyRegisteredException : public PodException {
public:
    explicit CssEmailAlreadyRegisteredException(const QString& message)
            : PodException("CssEmailAlreadyRegisteredException", message)
    {
    }
};

class CssWrongCredentialsException : public PodException {
public:
    explicit CssWrongCredentialsException(const QString& message)
            : PodException("CssWrongCredentialsException", message)
    {
    }
};

// Registers an e-mail/password account on a Community Solid Server through its JSON account API
// (no login, no DPoP). Answers the new pod's address, or nothing when no pod name is given.
// Other failures raise std::runtime_error with the server's answer.
QCoro::Task<std::optional<QString>> createCssAccount(
    QString email, QString password, QString podName, QString serverUrl);

QCoro::Task<void> changeCssAccountPassword(
    QString email, QString newPassword, QString currentPassword, QString serverUrl);

} // namespace tessary::pod
