/*
 * Reads, writes and deletes the single secure-store entry that holds the security key. Reading and
 * deleting turn a store failure into a log line that names just the error's type, while writing
 * lets the error through, so a caller learns that the key was not kept.
 */
#include "pod/keys/key_storage.h"

#include "auth/secure/secure_storage.h"
#include "pod/core/pod_exceptions.h"

#include <QDebug>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tessary::pod {

QString errorTypeName(const std::exception& error)
{
    if (const auto* typed = dynamic_cast<const PodException*>(&error))
        return QString::fromLatin1(typed->typeName());
    int status = 0;
    // The demangled name is allocated with malloc, so it is released with free and not delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : typeid(error).name());
    // Cuts after the last "::": in "std::runtime_error" that is at 3, plus 2 gives
    // "runtime_error". Without one, mid(-1) returns the whole name.
    return name.mid(name.lastIndexOf(QLatin1String("::")) + (name.contains(QLatin1String("::")) ? 2 : 0));
}

namespace KeyStorage {

QCoro::Task<std::optional<QString>> readSecurityKey()
{
    try {
        co_return co_await auth::secureStorage()->read(kSecurityKeyEntry);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("KeyStorage => readSecurityKey() error: ") + errorTypeName(error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> writeSecurityKey(QString securityKey)
{
    co_await auth::writeToSecureStorage(kSecurityKeyEntry, securityKey);
}

QCoro::Task<void> deleteSecurityKey()
{
    try {
        co_await auth::deleteFromSecureStorage(kSecurityKeyEntry);
    } catch (const std::exception& error) {
        qInfo().noquote() << QStringLiteral("KeyStorage => deleteSecurityKey() failed (non-critical): ")
                + errorTypeName(error);
    }
}

} // namespace KeyStorage
} // namespace tessary::pod
