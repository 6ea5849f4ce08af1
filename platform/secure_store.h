#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tessary::platform {

// A platform failure of the secure store; the message names the key and the cause, never a value.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The machine's secure key-value store (the desktop keychain). Every operation may throw
// SecureStoreError. Removing a key that is not there is not an error.
class SecureStore {
public:
    static constexpr const char* serviceName = "secureStore";
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> contains(QString key) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The same backend under a separate namespace, so that one component's keys never meet another's.
    virtual std::shared_ptr<SecureStore> inNamespace(const QString& name) = 0;
};

// Kept in this process only: for tests that do not exercise the keyring.
std::shared_ptr<SecureStore> makeMemorySecureStore();

} // namespace tessary::platform
