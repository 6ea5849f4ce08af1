/*
 * Carries out each pod operation as an HTTP exchange: assemble the headers, get a token and proof
 * for the method and URL about to be used, send, then let a check function judge the status before
 * any result is returned. The helpers at the top build header lists and the coroutines below
 * combine them. The status probe is the exception: it has its own header set and may send a second
 * request. Nothing is kept between calls, so entity tags travel through parameters and results.
 */
#include "pod/solid/api/pod_requests.h"

#include "auth/session/auth_session.h"
#include "pod/solid/api/pod_http_client.h"

#include <QDebug>
#include <QUrl>

#include <stdexcept>

namespace tessary::pod {
namespace {

const QByteArray kNoCache = "no-cache";

HeaderList oneHeader(const QByteArray& name, const QByteArray& value)
{
    return {{name, value}};
}

HeaderList noCache()
{
    return {{"Cache-Control", kNoCache}, {"Pragma", kNoCache}};
}

QByteArray contentLength(const QByteArray& body)
{
    return QByteArray::number(body.size());
}

// Header lists are built in plain functions: g++ 12 rejects initializer lists inside coroutines.
HeaderList bodyHeaders(const QByteArray& contentType, const QByteArray& body)
{
    return {{"Content-Type", contentType}, {"Content-Length", contentLength(body)}};
}

// For a POST to a parent container: Link states whether a file or a container is to be made, and
// Slug proposes its name there.
HeaderList postHeaders(const QByteArray& contentType, bool isFile, const QString& slug)
{
    return {{"Content-Type", contentType}, {"Link", ldpTypeLink(isFile).toUtf8()}, {"Slug", slug.toUtf8()}};
}

HeaderList probeHeaders(bool isFile)
{
    HeaderList headers{{"Content-Type", isFile ? QByteArray("*/*") : QByteArray("application/octet-stream")},
                       {"Link", ldpTypeLink(isFile).toUtf8()}};
    return headers + noCache();
}


// A DPoP proof is bound to one method and one URL, so the pair returned here cannot serve a
// request that differs in either.
QCoro::Task<HeaderList> authHeaders(const QString& url, const QByteArray& method)
{
    const auth::ResourceTokens tokens = co_await auth::getTokensForResource(QUrl(url), QString::fromLatin1(method));
    co_return oneHeader("Authorization", "DPoP " + tokens.accessToken.toUtf8()) + oneHeader("DPoP", tokens.dPopToken.toUtf8());
}

// The full header set of every operation except the status probe.
QCoro::Task<HeaderList> requestHeaders(const QString& url, const QByteArray& method, HeaderList extra)
{
    HeaderList headers = oneHeader("Accept", "*/*") + oneHeader("Connection", "keep-alive") + extra;
    headers += co_await authHeaders(url, method);
    co_return headers;
}

} // namespace

QCoro::Task<QByteArray> getResource(QString url)
{
    const HeaderList headers = co_await requestHeaders(url, "GET", noCache());
    const PodReply reply = co_await sendPodRequest("GET", QUrl(url), headers);
    checkGetResponse(url, reply.status);
    co_return reply.body;
}

// Passing the tag of a held copy makes the read conditional; without one the full body is asked
// for.
QCoro::Task<TaggedResource> getResourceTagged(QString url, std::optional<QString> etag)
{
    HeaderList extra = noCache();
    if (etag)
        extra += oneHeader("If-None-Match", etag->toLatin1());
    const HeaderList headers = co_await requestHeaders(url, "GET", extra);
    const PodReply reply = co_await sendPodRequest("GET", QUrl(url), headers);
    // Not modified: there is no body, and the caller's own tag is handed back because it still
    // describes the copy held.
    if (checkTaggedGetResponse(url, reply.status))
        co_return TaggedResource{std::nullopt, etag, true};
    co_return TaggedResource{reply.body, strongEtag(reply.header("etag")), false};
}

// With `ifMatch` the server stores the text only while the file still has that tag. Without it the
// write is unconditional.
QCoro::Task<ConditionalWriteOutcome> putResourceIfMatch(QString url, QString text, std::optional<QString> ifMatch)
{
    const QByteArray body = text.toUtf8();
    HeaderList extra = bodyHeaders("text/turtle", body);
    if (ifMatch)
        extra += oneHeader("If-Match", ifMatch->toLatin1());
    const HeaderList headers = co_await requestHeaders(url, "PUT", extra);
    const PodReply reply = co_await sendPodRequest("PUT", QUrl(url), headers, body);
    if (checkPutIfMatchResponse(url, reply.status, reply.body))
        co_return ConditionalWriteOutcome{true, std::nullopt};
    // The tag comes from the reply to the write, so it can be used for the next conditional write
    // without a read; it is absent when no usable one was sent.
    co_return ConditionalWriteOutcome{false, strongEtag(reply.header("etag"))};
}

QCoro::Task<void> createResource(QString url, const CreateOptions& given)
{
    // The coroutine frame keeps only the reference, so everything after a suspension must use this
    // copy.
    const CreateOptions options = given;
    const QByteArray contentType = mediaTypeFor(options.contentType, url).toLatin1();
    PodReply reply;
    // A replaceable file is PUT at its own URL. Everything else, containers included whatever
    // `replaceIfExist` says, is POSTed to the parent.
    if (options.isFile && options.replaceIfExist) {
        const HeaderList headers = co_await requestHeaders(url, "PUT", bodyHeaders(contentType, options.content));
        reply = co_await sendPodRequest("PUT", QUrl(url), headers, options.content);
    } else {
        const PostTarget target = postTargetFor(url, options.isFile);
        // Signed for the parent's URL, since that is where the request goes; the new resource
        // appears only as the slug.
        const HeaderList headers =
            co_await requestHeaders(target.parentUrl, "POST", postHeaders(contentType, options.isFile, target.slug));
        reply = co_await sendPodRequest("POST", QUrl(target.parentUrl), headers, options.content);
    }
    checkCreateResponse(url, reply.status, reply.body);
}

QCoro::Task<void> createDir(QString url)
{
    const CreateOptions options{{}, ResourceContentType::directory, false, false};
    co_await createResource(url, options);
}

QCoro::Task<void> deleteResource(QString url, ResourceContentType contentType)
{
    const HeaderList headers =
        co_await requestHeaders(url, "DELETE", oneHeader("Content-Type", mediaTypeFor(contentType, url).toLatin1()));
    const PodReply reply = co_await sendPodRequest("DELETE", QUrl(url), headers);
    checkDeleteResponse(url, reply.status, reply.body);
}

// Tries HEAD first when asked, and falls back to GET when `probeStatus` draws no conclusion from
// the status. If GET is inconclusive too, the result is `unknown` rather than an error.
QCoro::Task<ResourceStatus> checkResourceStatus(QString url, bool isFile, bool useHead)
{
    const HeaderList base = probeHeaders(isFile);
    if (useHead) {
        const PodReply reply = co_await sendPodRequest("HEAD", QUrl(url), base + co_await authHeaders(url, "HEAD"));
        if (const std::optional<ResourceStatus> status = probeStatus(reply.status))
            co_return *status;
        qInfo().noquote() << QStringLiteral("HEAD %1 returned %2, retrying with GET.").arg(url).arg(reply.status);
    }
    const PodReply reply = co_await sendPodRequest("GET", QUrl(url), base + co_await authHeaders(url, "GET"));
    if (const std::optional<ResourceStatus> status = probeStatus(reply.status))
        co_return *status;
    qWarning().noquote() << QStringLiteral("Failed to check resource status.\nURL: ") + url + QStringLiteral("\nERR: ")
                                + QString::fromUtf8(reply.body);
    co_return ResourceStatus::unknown;
}

QCoro::Task<ContainerListing> getResourcesInContainer(QString url)
{
    // Must come before the headers are built, because the proof has to cover the URL as sent,
    // slash included.
    url = containerUrlWithSlash(url);
    const HeaderList headers = co_await requestHeaders(url, "GET", noCache());
    const PodReply reply = co_await sendPodRequest("GET", QUrl(url), headers);
    checkListingResponse(reply.status);
    co_return parseContainerListing(QString::fromUtf8(reply.body));
}

QCoro::Task<void> updateFileByQuery(QString url, QString query)
{
    const QByteArray body = query.toUtf8();
    const HeaderList headers = co_await requestHeaders(url, "PATCH", bodyHeaders("application/sparql-update", body));
    const PodReply reply = co_await sendPodRequest("PATCH", QUrl(url), headers, body);
    checkUpdateResponse(reply.status);
}

} // namespace tessary::pod
