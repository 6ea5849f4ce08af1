#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace tessary::pod {

// APP/encryption/enc-keys.ttl as held in memory.
struct EncKeysFile {
    QString verificationKey; // version 2: Base64 of 32 bytes; version 1: 32 hex digits
    QString prvKey; // Base64 of the CBC-encrypted private key PEM
    QString prvKeyIv; // Base64
    std::optional<QString> salt; // Base64, version 2 only
    int keyVersion = 1; // absent in the file means 1
};

// Throws std::runtime_error "Invalid content in file: \"URL\"" when the file's own subject (or one of
// its required values) is missing, and "ERROR: Duplicated verification key" for two verification keys.
EncKeysFile parseEncKeysFile(const QString& turtle, const QString& fileUrl);
// Always written as version 2 (salt and key version "2").
QString encKeysFileTurtle(const QString& fileUrl, const EncKeysFile& file);

// One record of APP/encryption/ind-keys.ttl.
struct IndKeyRecord {
    QString resourcePath; // below the pod root, as given when the key was added
    QString encIndKey; // counter-mode ciphertext of the key's Base64 text, Base64
    QString iv; // Base64
    std::optional<QByteArray> key; // the 32 plain key bytes once decrypted

    QString toString() const;
};

// Records by resource URL (the URL recomputed from each record's path for `webId`, or the logged-in
// user when none is given). Throws the duplicate messages, in the order sessionKey, IV, path.
QMap<QString, IndKeyRecord> parseIndKeysFile(const QString& turtle, const std::optional<QString>& webId = std::nullopt);
QString indKeysFileTurtle(const QString& fileUrl, const QMap<QString, IndKeyRecord>& records);

// A security-key change staged beside the key files (APP/encryption/key-change.ttl): the
// encryption-keys file to come, under the file's own subject, and every individual key already
// under the new master key, as in the individual-keys file.
struct KeyChangeFile {
    EncKeysFile next;
    QMap<QString, IndKeyRecord> records;
};
QString keyChangeFileTurtle(const QString& fileUrl, const KeyChangeFile& change);
KeyChangeFile parseKeyChangeFile(const QString& turtle, const QString& fileUrl);

// The Base64 body of a public-key PEM: marker lines dropped, the other lines joined.
QString publicKeyBody(const QString& pem);
QString publicKeyFileTurtle(const QString& fileUrl, const QString& publicKeyPem);
QString permissionsLogTurtle(const QString& fileUrl);

// Individual keys: counter mode over the ASCII Base64 text of the 32 key bytes, under the master key.
QString encryptIndividualKey(const QByteArray& key, const QByteArray& masterKey, const QByteArray& iv);
QByteArray decryptIndividualKey(const IndKeyRecord& record, const QByteArray& masterKey);

// The private key PEM under the master key (AES-CBC), Base64.
QString encryptPrivateKey(const QString& pem, const QByteArray& masterKey, const QByteArray& iv);
QString decryptPrivateKey(const EncKeysFile& file, const QByteArray& masterKey);

} // namespace tessary::pod
