#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>

#include <memory>

namespace tessary::auth {

// The DPoP key pair every token of this app is bound to. One lives in a process-wide slot.
class DpopKeyManager {
public:
    DpopKeyManager(QByteArray rsaPrivatePem, QByteArray rsaPublicPem);

    const QByteArray& rsaPrivatePem() const { return _rsaPrivatePem; }
    const QByteArray& rsaPublicPem() const { return _rsaPublicPem; }
    // {"kty":"RSA","n":…,"e":…,"alg":"RS256"}: the pod refuses RSA proofs without "alg".
    const QJsonObject& publicJwk() const { return _publicJwk; }

    // The slot's key manager; the first call generates an RSA-2048 pair off the event loop, and
    // callers that arrive meanwhile get the same one.
    static QCoro::Task<std::shared_ptr<DpopKeyManager>> getInstance();
    // Takes the slot with a stored pair.
    static std::shared_ptr<DpopKeyManager> restoreFromPem(
        const QByteArray& rsaPrivatePem, const QByteArray& rsaPublicPem);
    // The slot's key manager, or null.
    static std::shared_ptr<DpopKeyManager> instance();
    static void clearInstance();

private:
    QByteArray _rsaPrivatePem;
    QByteArray _rsaPublicPem;
    QJsonObject _publicJwk;
};

} // namespace tessary::auth
