/*
 * Extends the process-wide default TLS configuration with the certificates of one PEM file, and
 * turns TLS errors into a message for the user. The first function changes global state, which
 * connections pick up only if they are made later with the default configuration. The second
 * depends on its arguments alone.
 */
#include "auth/utils/tls_trust.h"

#include "platform/preferences_store.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

#include <stdexcept>

namespace tessary::auth {

int trustExtraCaCertificates()
{
    QString path = qEnvironmentVariable("TESSARY_CA_FILE").trimmed();
    // The environment variable wins. A value of blanks only is trimmed to empty and falls back to
    // the preference; with neither set, the default configuration stays untouched.
    if (path.isEmpty())
        path = platform::preferences()->getString(QString::fromLatin1(kExtraCaFileKey)).value_or(QString()).trimmed();
    if (path.isEmpty())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read the CA file %1: %2").arg(path, file.errorString()).toStdString());
    const QList<QSslCertificate> extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (extra.isEmpty())
        throw std::runtime_error(QStringLiteral("The CA file %1 holds no PEM certificate").arg(path).toStdString());

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adding to a configuration that loads the system's roots on demand would stop that loading:
    // take the system's roots in explicitly.
    QList<QSslCertificate> authorities = configuration.caCertificates();
    if (authorities.isEmpty())
        authorities = QSslConfiguration::systemCaCertificates();
    authorities += extra;
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return int(extra.size());
}

QString certificateFailure(const QUrl& url, const QList<QSslError>& errors)
{
    // Several certificates of one chain can fail with the same text: it is listed once, at its
    // first place.
    QStringList reasons;
    for (const QSslError& error : errors)
        if (!reasons.contains(error.errorString()))
            reasons << error.errorString();
    // QUrl::port() answers -1 when the address names no port: host "pod" alone stays "pod", with
    // port 8443 it becomes "pod:8443".
    const QString host = url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
    return QStringLiteral("The certificate of %1 is not trusted: %2 (a private CA can be added with TESSARY_CA_FILE)")
        .arg(host, reasons.join(QStringLiteral("; ")));
}

} // namespace tessary::auth
