/*
 * Names the IRIs used in pod data, as strings built mostly by joining a namespace and a local
 * name. The namespaces stand above the constants made from them and must stay there, because the
 * joining reads a string that has to be initialised already.
 */
#pragma once

#include <QString>

namespace tessary::pod::vocab {

// Every writer and reader of one pod must agree on this base; changing it orphans existing pods.
inline const QString kPredicateBase = QStringLiteral("https://tessary.app/");

// A bare prefix name, not an IRI; the namespace is kSolidTerms below.
inline const QString kSolidTermsPrefix = QStringLiteral("solidTerms");
// The closing "#" is part of the value, as names are appended without a separator: kPath ends in
// "predicates/terms#path".
inline const QString kSolidTerms = kPredicateBase + QStringLiteral("predicates/terms#");
inline const QString kTerms = QStringLiteral("http://purl.org/dc/terms/");
inline const QString kAcl = QStringLiteral("http://www.w3.org/ns/auth/acl#");
inline const QString kFoaf = QStringLiteral("http://xmlns.com/foaf/0.1/");
inline const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
inline const QString kLdp = QStringLiteral("http://www.w3.org/ns/ldp#");
// Manifests of files stored in chunks.
inline const QString kLargeFile = kPredicateBase + QStringLiteral("predicates/file#");
// Shared keys and the permission log.
inline const QString kData = kPredicateBase + QStringLiteral("predicates/data#");
inline const QString kResourceId = kPredicateBase + QStringLiteral("predicates/resourceid#");
inline const QString kLogId = kPredicateBase + QStringLiteral("predicates/logid#");
inline const QString kVcardHasMember = QStringLiteral("http://www.w3.org/2006/vcard/ns#hasMember");

inline const QString kRdfType = kRdf + QStringLiteral("type");
// kTerms ends in "/" rather than "#", so this ends in "terms/title".
inline const QString kTermsTitle = kTerms + QStringLiteral("title");

// solidTerms predicates.
inline const QString kPath = kSolidTerms + QStringLiteral("path");
// As with the base, a changed local name no longer matches data already written under the old one.
inline const QString kIv = kSolidTerms + QStringLiteral("iv");
inline const QString kInheritKeyFrom = kSolidTerms + QStringLiteral("inheritKeyFrom");
inline const QString kEncData = kSolidTerms + QStringLiteral("encData");
inline const QString kEncVersion = kSolidTerms + QStringLiteral("encVersion");
inline const QString kEncKey = kSolidTerms + QStringLiteral("encKey");
inline const QString kPrvKey = kSolidTerms + QStringLiteral("prvKey");
inline const QString kSalt = kSolidTerms + QStringLiteral("salt");
inline const QString kKeyVersion = kSolidTerms + QStringLiteral("keyVersion");
inline const QString kSessionKey = kSolidTerms + QStringLiteral("sessionKey");
inline const QString kPubKey = kSolidTerms + QStringLiteral("pubKey");
inline const QString kEncryptionKey = kSolidTerms + QStringLiteral("encryptionKey");

// The local name is "ivB64" here but "iv" in kIv, and the namespaces differ too.
inline const QString kLargeFileIv = kLargeFile + QStringLiteral("ivB64");
// Same local name as kEncryptionKey, but under "predicates/file#" instead of "predicates/terms#",
// so the two IRIs differ.
inline const QString kLargeFileKey = kLargeFile + QStringLiteral("encryptionKey");

inline const QString kFoafPersonalProfileDocument = kFoaf + QStringLiteral("PersonalProfileDocument");

} // namespace tessary::pod::vocab
