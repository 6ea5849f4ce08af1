/*
 * Keeps one RSA key pair in a process-wide slot, filled by generating a pair on a worker thread or
 * by restoring stored PEM text. Callers of getInstance that overlap await the same future, held in
 * generating while the work runs. Slot and future have no lock, so these functions belong on one
 * thread.
 */
#include "auth/dpop/dpop_key_manager.h"

#include "crypto/rsa.h"

#include <QCoroFuture>
#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace tessary::auth {
namespace {

std::shared_ptr<DpopKeyManager> slot;
std::optional<QFuture<crypto::RsaKeyPair>> generating;

} // namespace

// The JWK is made from the member, because the parameter has been moved from by then; this relies
// on _rsaPublicPem being declared before _publicJwk.
DpopKeyManager::DpopKeyManager(QByteArray rsaPrivatePem, QByteArray rsaPublicPem)
        : _rsaPrivatePem(std::move(rsaPrivatePem)), _rsaPublicPem(std::move(rsaPublicPem)),
          _publicJwk(crypto::rsaPublicPemToJwk(_rsaPublicPem))
{
    _publicJwk.insert("alg", "RS256");
}

QCoro::Task<std::shared_ptr<DpopKeyManager>> DpopKeyManager::getInstance()
{
    // Copies, never `co_return slot;`: QCoro's return_value moves from any lvalue it is given.
    if (slot)
        co_return std::shared_ptr<DpopKeyManager>(slot);
    if (!generating) {
        qInfo().noquote() << "Generating RSA-2048 key pair for DPoP";
        generating = QtConcurrent::run([] { return crypto::generateRsaKeyPair(2048); });
    }
    QFuture<crypto::RsaKeyPair> future = *generating;
    std::optional<crypto::RsaKeyPair> pair;
    try {
        pair = co_await future;
    } catch (...) {
        generating.reset(); // the next call tries again
        throw;
    }
    generating.reset();
    // Another waiter or restoreFromPem may have filled the slot during the await; that manager
    // stays.
    if (!slot)
        slot = std::make_shared<DpopKeyManager>(pair->privatePem, pair->publicPem);
    co_return std::shared_ptr<DpopKeyManager>(slot);
}

std::shared_ptr<DpopKeyManager> DpopKeyManager::restoreFromPem(
    const QByteArray& rsaPrivatePem, const QByteArray& rsaPublicPem)
{
    slot = std::make_shared<DpopKeyManager>(rsaPrivatePem, rsaPublicPem);
    return slot;
}

std::shared_ptr<DpopKeyManager> DpopKeyManager::instance()
{
    return slot;
}

void DpopKeyManager::clearInstance()
{
    slot.reset();
}

} // namespace tessary::auth
