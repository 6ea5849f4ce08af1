/*
 * Replaces a plaintext resource on the pod with its encrypted form: it looks up the individual
 * key, reads the current text, builds the encrypted document and writes it back to the same URL.
 * Without a key nothing is read or written, and an already encrypted document is not written
 * again, so repeating the call does not encrypt twice.
 */
#include "pod/keys/encrypt_in_place.h"

#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_manager.h"

#include <QDebug>

namespace tessary::pod {

QCoro::Task<void> encryptFileInPlace(QString url)
{
    const std::optional<QByteArray> key = co_await KeyManager::getIndividualKey(url);
    if (!key) {
        qInfo().noquote()
            << QStringLiteral("[encryptFileInPlace] no individual key for \"%1\", the file stays plaintext").arg(url);
        co_return;
    }
    const QString text = QString::fromUtf8(co_await getResource(url));
    const std::optional<QString> document = encryptedInPlaceDocument(text, url, *key);
    if (!document) {
        qInfo().noquote() << QStringLiteral("[encryptFileInPlace] \"%1\" is already encrypted").arg(url);
        co_return;
    }
    co_await createResource(url, *document);
}

} // namespace tessary::pod
