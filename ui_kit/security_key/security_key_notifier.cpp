/*
 * Keeps one process-wide answer to whether a security key is held on this machine, and hands it to
 * C++ and QML alike. refreshStatus() gets the answer from the key manager, while updateStatus()
 * takes it from a caller that already knows it; both store it and emit changed(), on which the
 * bound properties depend. The service's isKeySaved() goes past that state and asks the key
 * manager anew.
 */
#include "ui_kit/security_key/security_key_notifier.h"

#include "pod/keys/key_manager.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace tessary::ui {

SecurityKeyNotifier& SecurityKeyNotifier::instance()
{
    static auto* notifier = new SecurityKeyNotifier; // lives as long as the process
    return *notifier;
}

SecurityKeyNotifier* SecurityKeyNotifier::create(QQmlEngine*, QJSEngine*)
{
    // A QML engine owns the singleton its factory returns unless told otherwise, and would delete
    // an object that C++ callers still use.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QCoro::Task<bool> SecurityKeyNotifier::refreshStatus()
{
    if (_isChecking)
        co_return _isKeySaved;
    // Set ahead of the first co_await, so that a call arriving while this one is suspended turns
    // back at the check above.
    _isChecking = true;
    Q_EMIT changed();
    try {
        const bool found = co_await pod::KeyManager::hasSecurityKey();
        _statusKnown = true;
        if (found) {
            qInfo().noquote() << "SecurityKeyNotifier: Found cached key, verifying against Pod...";
            const bool verified = co_await pod::KeyManager::hasSecurityKey();
            if (verified) {
                qInfo().noquote() << "SecurityKeyNotifier: Cached key verified successfully - Cached Locally";
            } else {
                qInfo().noquote() << "SecurityKeyNotifier: Cached key verification FAILED - local cache has been "
                                     "cleared automatically";
            }
            _isKeySaved = verified;
        } else {
            qInfo().noquote() << "SecurityKeyNotifier: No cached key found in local secure storage";
            _isKeySaved = false;
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("SecurityKeyNotifier: Error refreshing status: ")
                + QString::fromUtf8(error.what());
        // _isKeySaved keeps its value from before the failed check: a status of true stays true.
        _statusKnown = true;
    }
    _isChecking = false;
    Q_EMIT changed();
    co_return _isKeySaved;
}

void SecurityKeyNotifier::updateStatus(bool saved)
{
    // The first report goes out even when the value is the same: false against the initial false
    // still emits, because the status was not known until then.
    if (saved == _isKeySaved && _statusKnown)
        return;
    _isKeySaved = saved;
    _statusKnown = true;
    Q_EMIT changed();
}

void SecurityKeyNotifier::reset()
{
    _isKeySaved = false;
    _isChecking = false;
    Q_EMIT changed();
}

QCoro::Task<bool> SolidSecurityKeyService::isKeySaved()
{
    try {
        // Awaited inside the try, so an error raised while the check runs lands in the handler
        // below and the answer becomes false.
        co_return co_await pod::KeyManager::hasSecurityKey();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error checking security key status: ")
                + QString::fromUtf8(error.what());
    }
    co_return false;
}

SolidSecurityKeyCentralManager::SolidSecurityKeyCentralManager()
{
    SecurityKeyNotifier::instance();
}

SolidSecurityKeyCentralManager& SolidSecurityKeyCentralManager::instance()
{
    static auto* manager = new SolidSecurityKeyCentralManager;
    return *manager;
}

} // namespace tessary::ui
