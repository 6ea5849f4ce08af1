/*
 * Keeps one string entry in the secure store, awaiting each store call. Reading and deleting turn
 * a std::exception into a log line, while writing lets it through, so the caller learns that the
 * key was not kept.
 */
#include "pod/solid/utils/key_storage.h"

#include "auth/secure/secure_storage.h"
#include "pod/solid/utils/error_type.h"

#include <QDebug>

namespace tessary::pod {

QCoro::Task<std::optional<QString>> KeyStorage::readSecurityKey()
{
    try {
        // Awaiting inside the try lets the catch see a failure of the store; control then reaches
        // the empty result below.
        co_return co_await auth::secureStorage()->read(QString::fromLatin1(storageKey));
    } catch (const std::exception& error) {
        qWarning().noquote() << "KeyStorage => readSecurityKey() error: " << errorTypeName(error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> KeyStorage::writeSecurityKey(QString securityKey)
{
    co_await auth::writeToSecureStorage(QString::fromLatin1(storageKey), securityKey);
}

QCoro::Task<void> KeyStorage::deleteSecurityKey()
{
    try {
        co_await auth::deleteFromSecureStorage(QString::fromLatin1(storageKey));
    } catch (const std::exception& error) {
        qInfo().noquote() << "KeyStorage => deleteSecurityKey() failed (non-critical): " << errorTypeName(error);
    }
}

} // namespace tessary::pod
