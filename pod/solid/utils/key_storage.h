#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary::pod {

// The security key's one entry in the machine's secure store.
class KeyStorage {
public:
    static constexpr const char* storageKey = "_solid_security_key";

    // Nothing when absent or when the store cannot be read (logged by error type only).
    static QCoro::Task<std::optional<QString>> readSecurityKey();
    static QCoro::Task<void> writeSecurityKey(QString securityKey);
    // Failures are logged as non-critical, never raised.
    static QCoro::Task<void> deleteSecurityKey();
};

} // namespace tessary::pod
