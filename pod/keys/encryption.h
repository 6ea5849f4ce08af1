#pragma once

#include "pod/format/resource_types.h"
#include "pod/format/streamed_literal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace tessary::pod {

enum class CipherMode { gcm, ctr, cbc };

inline constexpr int kIvBytes = 16;

// Base64 of the cipher over the text's UTF-8 bytes (GCM: ciphertext then tag; the others PKCS#7-padded).
QString encryptData(
    const QString& text, const QByteArray& key, const QByteArray& iv, CipherMode mode = CipherMode::gcm);
// Inverse of encryptData; throws on bad Base64, a wrong key or altered data.
QString decryptData(const QString& base64, const QByteArray& key, const QByteArray& iv, CipherMode mode);

QByteArray genRandIV();

// The encrypted document of a resource (one subject, the resource URL; ciphertext in GCM).
QString getEncTTLStr(const QString& plaintext, const QString& resourceUrl, const QByteArray& iv, const QByteArray& key,
    const std::optional<QString>& inheritKeyFrom = std::nullopt);
QString getEncTTLStrWithRandomIV(const QString& plaintext, const QString& resourceUrl, const QByteArray& key,
    const std::optional<QString>& inheritKeyFrom = std::nullopt);
// The same document as UTF-8, from the plaintext's UTF-8 bytes, built in one pass.
QByteArray encryptedDocument(QByteArrayView plainUtf8, const QString& resourceUrl, const QByteArray& iv,
    const QByteArray& key, const std::optional<QString>& inheritKeyFrom = std::nullopt);
QByteArray encryptedDocumentWithRandomIV(QByteArrayView plainUtf8, const QString& resourceUrl, const QByteArray& key,
    const std::optional<QString>& inheritKeyFrom = std::nullopt);
// The same from the plaintext in consecutive pieces, which are never joined.
QByteArray encryptedDocument(const std::vector<QByteArrayView>& plainPieces, const QString& resourceUrl,
    const QByteArray& iv, const QByteArray& key, const std::optional<QString>& inheritKeyFrom = std::nullopt);
QByteArray encryptedDocumentWithRandomIV(const std::vector<QByteArrayView>& plainPieces, const QString& resourceUrl,
    const QByteArray& key, const std::optional<QString>& inheritKeyFrom = std::nullopt);

// The encryption fields of a resource document.
struct EncFields {
    QString iv; // Base64
    QString encData; // Base64
    std::optional<QString> encVersion;
    std::optional<QString> inheritKeyFrom;
    // The ciphertext already decoded from encData (then encData is left empty).
    std::optional<QByteArray> sealed;
};

// Fields under the subject equal to the URL only (how a read decides that a resource is encrypted);
// nothing for a plain document.
std::optional<EncFields> encryptedResourceFields(const QString& turtle, const QString& url);
// The same from the document's UTF-8 bytes. A document whose one long literal is Base64 is read
// without copying or converting that literal: the rest goes through the full reader. `seen`, when
// given, watched this very document arrive and may hold most of the literal decoded already.
std::optional<EncFields> encryptedResourceFields(
    QByteArrayView turtle, const QString& url, StreamedBase64Literal* seen = nullptr);

// As above, but falling back to the first other subject that has them (logged), and logging a
// document that does not parse; used before encrypting a resource in place.
std::optional<EncFields> extractEncFields(const QString& turtle, const QString& url);

// Decrypts a resource's fields: GCM when an encryption version is given, counter mode otherwise.
QString decryptEncFields(const EncFields& fields, const QByteArray& key);
// The plaintext's UTF-8 bytes; handed the fields to keep, decrypts their ciphertext in place.
QByteArray decryptEncFieldsUtf8(EncFields fields, const QByteArray& key);

// The new document for encrypting a resource in place, or nothing when it is encrypted already.
std::optional<QString> encryptedInPlaceDocument(const QString& currentText, const QString& url, const QByteArray& key);

bool isContentEncrypted(const QString& text, const QString& url);
// The same from the document's UTF-8 bytes, without reading its one long literal when it has one.
bool isContentEncrypted(QByteArrayView turtle, const QString& url);

// The encryption status once the resource has been probed: nothing when it exists as Turtle and
// its content has to be read (then encryptionStatusFromContent decides).
std::optional<EncryptionStatus> encryptionStatusFromProbe(ResourceStatus status, const QString& url);
EncryptionStatus encryptionStatusFromContent(const QString& text, const QString& url);

} // namespace tessary::pod
