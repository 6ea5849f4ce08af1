/*
 * Decides from the status probe alone where that is enough, and fetches the body only when the
 * probe leaves the answer open.
 */
#include "pod/resources/encryption_status.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"

#include <QDebug>

namespace tessary::pod {

QCoro::Task<EncryptionStatus> getFileEncryptionStatus(QString path, PathType pathType)
{
    try {
        // Called only for its exception, which is replaced by one naming this operation; nothing
        // is sent before this check.
        currentWebId();
    } catch (const NotLoggedInException&) {
        throw NotLoggedInException(
            QStringLiteral("User must be logged in to check encryption status of a POD resource"));
    }
    const QString url = generateResourceUrlFromPath(pathType, path);
    const ResourceStatus status = co_await checkResourceStatus(url);
    if (const std::optional<EncryptionStatus> decided = encryptionStatusFromProbe(status, url))
        co_return *decided;
    try {
        const QByteArray body = co_await getResource(url);
        co_return encryptionStatusFromContent(QString::fromUtf8(body), url);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("getFileEncryptionStatus() failed for \"%1\": %2")
                                    .arg(url, QString::fromUtf8(error.what()));
    }
    co_return EncryptionStatus::unknown;
}

QCoro::Task<bool> isFileEncrypted(QString path, PathType pathType)
{
    // False also covers a missing, forbidden or unknown resource, so it does not prove that
    // readable plain text is stored there; callers needing the difference use
    // getFileEncryptionStatus().
    co_return co_await getFileEncryptionStatus(std::move(path), pathType) == EncryptionStatus::encrypted;
}

} // namespace tessary::pod
