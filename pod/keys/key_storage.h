#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace tessary::pod {

// The security key kept on this machine: one secure-store entry, so it is typed once.
namespace KeyStorage {

inline const QString kSecurityKeyEntry = QStringLiteral("_solid_security_key");

// Nothing when absent or when the store cannot be read (logged by error type, never the value).
QCoro::Task<std::optional<QString>> readSecurityKey();
// Throws the store's error.
QCoro::Task<void> writeSecurityKey(QString securityKey);
// A failure is logged as non-critical and never raised.
QCoro::Task<void> deleteSecurityKey();

} // namespace KeyStorage

// The class name of an error without its namespace ("SecureStoreError", "NotLoggedInException"):
// what log lines name instead of messages that might carry a value.
QString errorTypeName(const std::exception& error);

} // namespace tessary::pod
