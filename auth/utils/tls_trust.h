#pragma once

#include <QList>
#include <QSslError>
#include <QString>
#include <QUrl>

namespace tessary::auth {

// Preference naming a PEM file of extra certificate authorities; TESSARY_CA_FILE overrides it.
inline constexpr const char* kExtraCaFileKey = "extraCaFile";

// Adds the certificates of TESSARY_CA_FILE (else of the preference "extraCaFile") to the trusted
// authorities of every TLS connection the process makes afterwards, beside the system's. Run once
// at start-up, before the first request. Verification stays on. Throws std::runtime_error naming
// the file when it cannot be read or holds no certificate. Answers how many were added.
int trustExtraCaCertificates();

// "The certificate of HOST:PORT is not trusted: …", the reasons as TLS gave them.
QString certificateFailure(const QUrl& url, const QList<QSslError>& errors);

} // namespace tessary::auth
