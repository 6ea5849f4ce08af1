/*
 * Closes the app folder to others before secrets go below it, and then checks the effect from
 * outside. The first step finds where the server keeps the folder's rules, derives the kind of
 * access control from that address and writes an owner-only document if none exists. The second
 * asks for a URL without logging in and raises if the server hands it out.
 */
#include "pod/resources/app_folder_privacy.h"

#include "auth/utils/http.h"
#include "pod/address/pod_paths.h"
#include "pod/format/acl_documents.h"
#include "pod/format/link_header.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"

#include <QDebug>

#include <stdexcept>

namespace tessary::pod {
namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Made outside the coroutine: g++ 12 mishandles braced initialisers inside them.
PodRequest headOf(const QString& url)
{
    return PodRequest{"HEAD", QUrl(url), {{"Accept", "text/turtle"}}, {}, {}};
}

// Header names are compared without regard to case, and a server may send several Link headers, so
// the values are gathered from all of them.
QList<QByteArray> linkValues(const PodResponse& response)
{
    QList<QByteArray> values;
    for (const auto& [key, value] : response.headers)
        if (key.compare("link", Qt::CaseInsensitive) == 0)
            values.append(value);
    return values;
}

AclOptions ownerOnlyFolder()
{
    AclOptions options;
    options.isFile = false;
    return options;
}

} // namespace

QCoro::Task<AccessControlKind> makeAppFolderPrivate(QString appFolderUrl)
{
    const QString folder = containerUrlWithSlash(appFolderUrl);
    PodRequest head = headOf(folder);
    const PodResponse answer = co_await PodHttpClient::instance().send(std::move(head));
    if (answer.status < 200 || answer.status >= 300)
        fail(QStringLiteral("Cannot read the access rules of %1 (HTTP %2)").arg(folder).arg(answer.status));
    // The server's own "acl" link decides where the rules live; the conventional name is just the
    // fallback when no such link is sent.
    QString rulesUrl = linkTarget(parseLinkHeaders(linkValues(answer)), QStringLiteral("acl"), folder);
    if (rulesUrl.isEmpty())
        rulesUrl = getResAclFile(folder, false);
    const AccessControlKind kind = accessControlKindOfRules(rulesUrl);
    const ResourceStatus status = co_await checkResourceStatus(rulesUrl, true, true);
    if (status == ResourceStatus::exist) {
        qInfo().noquote() << "The app folder " + folder + " already has its own access rules (" + rulesUrl + ")";
        co_return kind;
    }
    // The two kinds need different documents: one names the owner's WebID, the other the folder
    // and its options.
    const QString document = kind == AccessControlKind::accessControlPolicies ? ownerOnlyAcpTurtle(currentWebId())
                                                                              : genAclTurtle(folder, ownerOnlyFolder());
    co_await createResource(rulesUrl, document);
    qInfo().noquote() << "The app folder " + folder + " is now readable by its owner only (" + rulesUrl + ")";
    co_return kind;
}

QCoro::Task<void> requireUnreadableAnonymously(QString url)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "text/turtle");
    // Keeps a cache on the way from answering with a copy older than the rules just written.
    request.setRawHeader("Cache-Control", "no-cache");
    const auth::HttpResponse answer = co_await auth::sendRequest(auth::authNetwork(), "GET", request);
    // Status 0 means that no HTTP answer came. That proves nothing about privacy, so it raises as
    // well; a 401 or 403 passes.
    if (answer.status == 0)
        fail(QStringLiteral("Cannot check that %1 is private: %2").arg(url, answer.networkError));
    if (answer.status >= 200 && answer.status < 300)
        fail(QStringLiteral("%1 can be read by anyone (HTTP %2 without logging in): no key material was written. "
                            "Make the folder private on the pod server, then set up again.")
                 .arg(url)
                 .arg(answer.status));
}

} // namespace tessary::pod
