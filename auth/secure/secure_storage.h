#pragma once

#include "platform/secure_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace tessary::auth {

// The pod library's handle on the machine's secure store: the registered SecureStore service, or
// the desktop keychain registered on first use.
std::shared_ptr<platform::SecureStore> secureStorage();

// Once per process: confirms that the store takes a write and a delete, and logs the outcome.
// Never throws; later calls return at once.
QCoro::Task<void> chooseSecureStorageOptions();

// Delete first, then write: a stale item never survives beside the new one.
QCoro::Task<void> writeToSecureStorage(QString key, QString value);
// A key that is not there is fine; other failures throw platform::SecureStoreError.
QCoro::Task<void> deleteFromSecureStorage(QString key);

} // namespace tessary::auth
