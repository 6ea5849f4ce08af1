#include "pod/keys/key_files.h"

#include "pod/address/pod_paths.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/turtle_writer.h"
#include "pod/format/vocabularies.h"
#include "pod/keys/encryption.h"

#include <QStringList>

#include <stdexcept>

namespace tessary::pod {
namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QByteArray base64Value(const QString& text, const QString& what)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        fail(QStringLiteral("invalid Base64 in ") + what);
    return decoded.decoded;
}

const TurtlePrefixes& keyFilePrefixes()
{
    static const TurtlePrefixes prefixes{
        {vocab::kSolidTermsPrefix, vocab::kSolidTerms}, {QStringLiteral("terms"), vocab::kTerms}};
    return prefixes;
}

TurtleSubject encKeysSubject(const QString& fileUrl, const EncKeysFile& file, const QString& title)
{
    if (!file.salt)
        fail(QStringLiteral("An encryption-keys file needs its key-derivation salt"));
    TurtleSubject subject{fileUrl, {}};
    subject.add(vocab::kTermsTitle, TurtleTerm::literal(title))
        .add(vocab::kEncKey, TurtleTerm::literal(file.verificationKey))
        .add(vocab::kIv, TurtleTerm::literal(file.prvKeyIv))
        .add(vocab::kPrvKey, TurtleTerm::literal(file.prvKey))
        .add(vocab::kSalt, TurtleTerm::literal(*file.salt))
        .add(vocab::kKeyVersion, TurtleTerm::literal(QStringLiteral("2")));
    return subject;
}

void appendRecordSubjects(std::vector<TurtleSubject>& subjects, const QMap<QString, IndKeyRecord>& records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        subjects.push_back(TurtleSubject{it.key(), {}});
        subjects.back()
            .add(vocab::kPath, TurtleTerm::literal(it->resourcePath))
            .add(vocab::kIv, TurtleTerm::literal(it->iv))
            .add(vocab::kSessionKey, TurtleTerm::literal(it->encIndKey));
    }
}

} // namespace

EncKeysFile parseEncKeysFile(const QString& turtle, const QString& fileUrl)
{
    const QString invalid = QStringLiteral("Invalid content in file: \"") + fileUrl + QStringLiteral("\"");
    const TripleMap map = turtleToTripleMap(turtle);
    const TripleMap::Subject* subject = map.subject(fileUrl);
    if (!subject)
        fail(invalid);
    const QStringList encKey = subjectValues(*subject, vocab::kEncKey);
    if (encKey.size() > 1)
        fail(QStringLiteral("ERROR: Duplicated verification key"));
    const QStringList prvKey = subjectValues(*subject, vocab::kPrvKey);
    const QStringList iv = subjectValues(*subject, vocab::kIv);
    if (encKey.isEmpty() || prvKey.size() != 1 || iv.size() != 1)
        fail(invalid);
    EncKeysFile file{encKey.first(), prvKey.first(), iv.first(), std::nullopt, 1};
    if (const QStringList salt = subjectValues(*subject, vocab::kSalt); salt.size() == 1)
        file.salt = salt.first();
    if (const QStringList version = subjectValues(*subject, vocab::kKeyVersion); !version.isEmpty()) {
        bool ok = false;
        file.keyVersion = version.first().toInt(&ok);
        if (version.size() != 1 || !ok)
            fail(invalid);
    }
    return file;
}

QString encKeysFileTurtle(const QString& fileUrl, const EncKeysFile& file)
{
    return tripleMapToTurtle({encKeysSubject(fileUrl, file, QStringLiteral("Encryption keys"))}, keyFilePrefixes());
}

QString IndKeyRecord::toString() const
{
    return QStringLiteral("IndividualKeyRecord {\n    resourcePath: ") + resourcePath
        + QStringLiteral(",\n    encIndKey: ") + encIndKey + QStringLiteral(",\n    iv: ") + iv + QStringLiteral("\n}");
}

QMap<QString, IndKeyRecord> parseIndKeysFile(const QString& turtle, const std::optional<QString>& webId)
{
    QMap<QString, IndKeyRecord> records;
    const TripleMap map = turtleToTripleMap(turtle);
    for (const TripleMap::Subject& subject : map.subjects()) {
        const QStringList sessionKey = subjectValues(subject, vocab::kSessionKey);
        if (sessionKey.isEmpty())
            continue;
        const QStringList iv = subjectValues(subject, vocab::kIv);
        const QStringList path = subjectValues(subject, vocab::kPath);
        const QString quoted = QStringLiteral(" for resource \"") + subject.iri + QStringLiteral("\"");
        if (sessionKey.size() > 1)
            fail(QStringLiteral("ERROR: Duplicated encryption key") + quoted);
        if (iv.size() > 1)
            fail(QStringLiteral("ERROR: Duplicated IV") + quoted);
        if (path.size() > 1)
            fail(QStringLiteral("ERROR: Duplicated path") + quoted);
        // A record that cannot be decrypted or placed is refused rather than dropped, so that a
        // later save does not erase it from the file.
        if (iv.isEmpty())
            fail(QStringLiteral("ERROR: Missing IV") + quoted);
        if (path.isEmpty())
            fail(QStringLiteral("ERROR: Missing path") + quoted);
        records.insert(getFileUrl(path.first(), webId), IndKeyRecord{path.first(), sessionKey.first(), iv.first(), {}});
    }
    return records;
}

QString indKeysFileTurtle(const QString& fileUrl, const QMap<QString, IndKeyRecord>& records)
{
    std::vector<TurtleSubject> subjects;
    subjects.push_back(TurtleSubject{fileUrl, {}});
    subjects.back().add(vocab::kTermsTitle, TurtleTerm::literal(QStringLiteral("Individual Encryption Keys")));
    appendRecordSubjects(subjects, records);
    return tripleMapToTurtle(subjects, keyFilePrefixes());
}

QString keyChangeFileTurtle(const QString& fileUrl, const KeyChangeFile& change)
{
    std::vector<TurtleSubject> subjects{encKeysSubject(fileUrl, change.next, QStringLiteral("Security key change"))};
    appendRecordSubjects(subjects, change.records);
    return tripleMapToTurtle(subjects, keyFilePrefixes());
}

KeyChangeFile parseKeyChangeFile(const QString& turtle, const QString& fileUrl)
{
    return KeyChangeFile{parseEncKeysFile(turtle, fileUrl), parseIndKeysFile(turtle)};
}

QString publicKeyBody(const QString& pem)
{
    QString body;
    for (QStringView line : QStringView(pem).split(QLatin1Char('\n'))) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("-----")))
            continue;
        body.append(trimmed);
    }
    return body;
}

QString publicKeyFileTurtle(const QString& fileUrl, const QString& publicKeyPem)
{
    TurtleSubject subject{fileUrl, {}};
    subject.add(vocab::kTermsTitle, TurtleTerm::literal(QStringLiteral("Public key")))
        .add(vocab::kPubKey, TurtleTerm::literal(publicKeyBody(publicKeyPem)));
    return tripleMapToTurtle({subject}, keyFilePrefixes());
}

QString permissionsLogTurtle(const QString& fileUrl)
{
    TurtleSubject subject{fileUrl, {}};
    subject.add(vocab::kTermsTitle, TurtleTerm::literal(QStringLiteral("Permissions Log")))
        .add(vocab::kRdfType, TurtleTerm::iri(vocab::kFoafPersonalProfileDocument));
    return tripleMapToTurtle({subject}, {{QStringLiteral("terms"), vocab::kTerms}});
}

QString encryptIndividualKey(const QByteArray& key, const QByteArray& masterKey, const QByteArray& iv)
{
    return encryptData(QString::fromLatin1(key.toBase64()), masterKey, iv, CipherMode::ctr);
}

QByteArray decryptIndividualKey(const IndKeyRecord& record, const QByteArray& masterKey)
{
    const QString keyText
        = decryptData(record.encIndKey, masterKey, base64Value(record.iv, QStringLiteral("IV")), CipherMode::ctr);
    const QByteArray key = base64Value(keyText, QStringLiteral("individual key"));
    if (key.size() != 32)
        fail(QStringLiteral("An individual key must be 32 bytes"));
    return key;
}

QString encryptPrivateKey(const QString& pem, const QByteArray& masterKey, const QByteArray& iv)
{
    return encryptData(pem, masterKey, iv, CipherMode::cbc);
}

QString decryptPrivateKey(const EncKeysFile& file, const QByteArray& masterKey)
{
    return decryptData(file.prvKey, masterKey, base64Value(file.prvKeyIv, QStringLiteral("IV")), CipherMode::cbc);
}

} // namespace tessary::pod
