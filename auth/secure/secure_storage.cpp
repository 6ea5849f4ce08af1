/*
 * Gives the login code one access point to the secure store and tests once whether it works. All
 * functions go through secureStorage, which registers the keychain only if no store is there, so
 * another implementation has to be provided before the first use.
 */
#include "auth/secure/secure_storage.h"

#include "auth/secure/keychain_secure_store.h"
#include "platform/platform_services.h"

#include <QDebug>

namespace tessary::auth {
namespace {

bool probed = false;
const QString storeName = QStringLiteral("Secret Service");

} // namespace

std::shared_ptr<platform::SecureStore> secureStorage()
{
    using platform::PlatformServices;
    if (!PlatformServices::has<platform::SecureStore>())
        PlatformServices::provide<platform::SecureStore>(makeKeychainSecureStore());
    return PlatformServices::get<platform::SecureStore>();
}

QCoro::Task<void> chooseSecureStorageOptions()
{
    if (probed)
        co_return;
    // Set before the first await, so a second caller arriving during the probe returns at once
    // without its outcome. A failed probe is not repeated either.
    probed = true;
    const QString probeKey = QStringLiteral("_norvik_keychain_probe");
    try {
        auto store = secureStorage();
        co_await store->write(probeKey, QStringLiteral("probe"));
        co_await store->remove(probeKey);
        qDebug().noquote() << "norvik: keychain using the" << storeName;
    } catch (const std::exception& e) {
        qWarning().noquote() << "norvik:" << storeName << "unusable:" << e.what();
        qWarning().noquote() << "norvik: no usable keychain, secrets will not persist. "
                                "Start a Secret Service provider (gnome-keyring or KWallet) and unlock it.";
    }
}

QCoro::Task<void> deleteFromSecureStorage(QString key)
{
    co_await secureStorage()->remove(key);
}

QCoro::Task<void> writeToSecureStorage(QString key, QString value)
{
    auto store = secureStorage();
    // A failed delete throws before the write starts. If the write fails after the delete, the old
    // value is already gone.
    co_await store->remove(key);
    co_await store->write(key, value);
}

} // namespace tessary::auth
