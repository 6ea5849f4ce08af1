/*
 * Finds the root of a WebID's storage by trying three sources in order of authority: the profile
 * text, the server, and the shape of the WebID itself. Only the second sends requests, one HEAD at
 * a time, and the search ends at the first container that declares itself a storage. The log line
 * for each outcome tells which source decided.
 */
#include "pod/http/storage_discovery.h"

#include "pod/address/pod_paths.h"
#include "pod/address/storage_root.h"
#include "pod/format/link_header.h"
#include "pod/http/pod_http_client.h"

#include <QDebug>

namespace tessary::pod {
namespace {

const QString kStorageType = QStringLiteral("http://www.w3.org/ns/pim/space#Storage");

// A header may occur several times, so every matching value is kept, in order; names are compared
// without regard to case.
QList<QByteArray> headerValues(const PodResponse& response, const QByteArray& name)
{
    QList<QByteArray> values;
    for (const auto& [key, value] : response.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    return values;
}

// Made outside the coroutine: g++ 12 mishandles braced initialisers inside them.
PodRequest headOf(const QString& container)
{
    return PodRequest{"HEAD", QUrl(container), {{"Accept", "text/turtle"}}, {}, {}};
}

// Any status outside 2xx simply means "no", so a forbidden or missing container does not end the
// search. The parameter is taken by value so that it lives in the coroutine across the `co_await`.
QCoro::Task<bool> saysItIsAStorage(QString container)
{
    PodRequest request = headOf(container);
    const PodResponse response = co_await PodHttpClient::instance().send(std::move(request));
    co_return response.status >= 200 && response.status < 300
        && hasLinkTo(parseLinkHeaders(headerValues(response, "link")), QStringLiteral("type"), kStorageType);
}

} // namespace

QCoro::Task<QString> discoverStorageRoot(QString webId, QString profileTurtle)
{
    if (const std::optional<QString> named = storageFromProfile(profileTurtle, webId)) {
        qInfo().noquote() << "Storage of " + webId + ": " + *named + " (named by the profile)";
        co_return *named;
    }
    for (const QString& container : containersAboveWebId(webId)) {
        const bool storage = co_await saysItIsAStorage(container);
        if (storage) {
            qInfo().noquote() << "Storage of " + webId + ": " + container + " (the nearest storage above the WebID)";
            co_return container;
        }
    }
    // The last resort is not checked with the server. The slash is appended to keep the promise
    // that the root ends in "/".
    const QString guess = podRootByFirstSegment(webId) + QLatin1Char('/');
    qInfo().noquote() << "Storage of " + webId + ": " + guess
            + " (neither the profile nor the server names one; taken from the WebID's first segment)";
    co_return guess;
}

} // namespace tessary::pod
