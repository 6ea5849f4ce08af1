/*
 * Performs reads, writes and probes of pod resources over HTTP as coroutines. An operation builds
 * a header list, passes it through the local send() to the shared PodHttpClient and gives the
 * status to a rule in pod_responses, which throws or yields a value such as a conflict flag;
 * fetchResource alone returns the answer unjudged. The public operations take their URL by value,
 * so the coroutine frame keeps it alive across each co_await, and the local helpers that take it
 * by reference depend on that.
 */
#include "pod/http/pod_requests.h"

#include "pod/format/rdf_triples.h"
#include "pod/format/sparql.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/start_reads.h"

#include <QDebug>

#include <stdexcept>

namespace tessary::pod {
namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

const Headers kNoCache{{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};

Headers commonHeaders(std::optional<QByteArray> contentType = std::nullopt)
{
    Headers headers{{"Accept", "*/*"}, {"Connection", "keep-alive"}};
    if (contentType)
        headers.append({"Content-Type", *contentType});
    return headers;
}

// `url` is a reference, but it is turned into a QUrl before the first suspension, so it need not
// outlive that point.
QCoro::Task<PodResponse> send(QByteArray method, const QString& url, Headers headers, QByteArray body = {},
    BodyWatcher watchBody = {}, qsizetype maxBodyBytes = kMaxPodBodyBytes)
{
    // Named, not a braced temporary inside co_await: g++ 12 destroys such temporaries twice.
    PodRequest request{
        std::move(method), QUrl(url), std::move(headers), std::move(body), std::move(watchBody), maxBodyBytes};
    co_return co_await PodHttpClient::instance().send(std::move(request));
}

// HEAD and GET carry the same headers here, so the retry in checkResourceStatus differs from the
// first try only in its method.
QCoro::Task<PodResponse> probe(QByteArray method, const QString& url, bool isFile)
{
    Headers headers{
        {"Content-Type", isFile ? "*/*" : "application/octet-stream"}, {"Link", ldpTypeLink(isFile).toLatin1()}};
    headers.append(kNoCache);
    co_return co_await send(std::move(method), url, std::move(headers));
}

} // namespace

QCoro::Task<QByteArray> getResource(QString url, qsizetype maxBodyBytes)
{
    // Not const, so that the body can be moved out below instead of copied.
    PodResponse response = co_await send("GET", url, commonHeaders() + kNoCache, {}, {}, maxBodyBytes);
    checkGetResponse(url, response.status);
    co_return std::move(response.body);
}

QCoro::Task<PodResponse> fetchResource(QString url, BodyWatcher watchBody)
{
    co_return co_await send("GET", url, commonHeaders() + kNoCache, {}, std::move(watchBody));
}

// A 304 gives no body and hands the caller's own tag back. A 200 gives the body with the server's
// tag, or with no tag when that one is weak or missing. Any other status throws.
QCoro::Task<TaggedResource> getResourceTagged(QString url, std::optional<QString> etag, qsizetype maxBodyBytes)
{
    Headers headers = commonHeaders() + kNoCache;
    // toLatin1 reverses the fromLatin1 in strongEtag, so the tag returns to the server byte for
    // byte, quotes included.
    if (etag)
        headers.append({"If-None-Match", etag->toLatin1()});
    const PodResponse response = co_await send("GET", url, std::move(headers), {}, {}, maxBodyBytes);
    if (checkTaggedGetResponse(url, response.status))
        co_return TaggedResource{std::nullopt, etag, true};
    co_return TaggedResource{response.body, strongEtag(response.header("etag")), false};
}

// Without `ifMatch` the PUT is unconditional and overwrites whatever is stored.
QCoro::Task<ConditionalWriteOutcome> putResourceIfMatch(QString url, QString turtle, std::optional<QString> ifMatch)
{
    Headers headers = commonHeaders("text/turtle");
    if (ifMatch)
        headers.append({"If-Match", ifMatch->toLatin1()});
    const PodResponse response = co_await send("PUT", url, std::move(headers), turtle.toUtf8());
    if (checkPutIfMatchResponse(url, response.status, response.body))
        co_return ConditionalWriteOutcome{true, std::nullopt};
    // The tag is absent when the server sends none with its answer to a write; the caller must
    // then read again to get one for the next conditional write.
    co_return ConditionalWriteOutcome{false, strongEtag(response.header("etag"))};
}

// The statements of `stored` act as the condition, so the caller must pass the body it based its
// change on. No tag comes back, whether or not the write succeeds.
QCoro::Task<ConditionalWriteOutcome> replaceIfContentUnchanged(QString url, QByteArray stored, QByteArray turtle)
{
    const std::optional<QString> update = replaceStatementsUpdate(
        parseTurtleTriples(QString::fromUtf8(stored), url), parseTurtleTriples(QString::fromUtf8(turtle), url));
    // Thrown before anything is sent, so the stored document is untouched.
    if (!update)
        throw std::runtime_error(QStringLiteral("The pod server gives no entity tag for %1 and its content cannot "
                                                "stand in for one, so it cannot be changed safely")
                                     .arg(url)
                                     .toStdString());
    const PodResponse response
        = co_await send("PATCH", url, commonHeaders("application/sparql-update"), update->toUtf8());
    // Comes before the status check, which can throw, so that the client forgets the URL on a
    // refusal too.
    PodHttpClient::instance().forget(url);
    co_return ConditionalWriteOutcome{
        checkReplaceIfUnchangedResponse(url, response.status, response.body), std::nullopt};
}

QCoro::Task<ConditionalWriteOutcome> putResourceIfAbsent(QString url, QString turtle)
{
    Headers headers = commonHeaders("text/turtle");
    headers.append({QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")});
    const PodResponse response = co_await send("PUT", url, std::move(headers), turtle.toUtf8());
    // The rule for If-Match serves here as well: 412 means that the condition failed, whichever
    // header set it.
    if (checkPutIfMatchResponse(url, response.status, response.body))
        co_return ConditionalWriteOutcome{true, std::nullopt};
    co_return ConditionalWriteOutcome{false, strongEtag(response.header("etag"))};
}

// PUT is used only for a file that may be replaced. A container goes by POST even when
// `replaceIfExist` is true, because the branch needs both flags.
QCoro::Task<void> createResource(QString url, QByteArray content, CreateOptions options)
{
    const QByteArray mediaType = mediaTypeFor(options.contentType, url).toLatin1();
    PodResponse response;
    if (options.isFile && options.replaceIfExist) {
        response = co_await send("PUT", url, commonHeaders(mediaType), std::move(content));
    } else {
        // The parent must be the request's address, while the name travels in Slug. Slug is a
        // hint: a server may choose another name, for instance when this one is taken.
        const PostTarget target = postTargetFor(url, options.isFile);
        Headers headers = commonHeaders(mediaType);
        headers.append({"Link", ldpTypeLink(options.isFile).toLatin1()});
        headers.append({"Slug", target.slug.toUtf8()});
        response = co_await send("POST", target.parentUrl, std::move(headers), std::move(content));
    }
    checkCreateResponse(url, response.status, response.body);
}

QCoro::Task<void> createResource(QString url, QString text, CreateOptions options)
{
    // toUtf8 yields a QByteArray, which selects the overload above, so this does not call itself.
    co_await createResource(std::move(url), text.toUtf8(), options);
}

QCoro::Task<bool> replaceExistingResource(QString url, QByteArray content, ResourceContentType contentType)
{
    Headers headers = commonHeaders(mediaTypeFor(contentType, url).toLatin1());
    headers.append({QByteArrayLiteral("If-Match"), QByteArrayLiteral("*")});
    const PodResponse response = co_await send("PUT", url, std::move(headers), std::move(content));
    // Handled ahead of checkCreateResponse, which would throw for a 412. What the client knew of
    // the URL is out of date by now, so it is dropped first.
    if (response.status == 412) {
        PodHttpClient::instance().forget(url);
        co_return false;
    }
    checkCreateResponse(url, response.status, response.body);
    co_return true;
}

// `url` must end in a slash, since postTargetFor takes the piece before the last slash as the
// container's name.
QCoro::Task<void> createDir(QString url)
{
    co_await createResource(std::move(url), QByteArray(), CreateOptions{ResourceContentType::directory, false, false});
}

QCoro::Task<void> deleteResource(QString url, ResourceContentType contentType)
{
    // Whatever the answer, the resource (or the one whose access rules these are) is no longer known.
    PodHttpClient::instance().forget(url);
    // The 4 is the length of ".acl": for `notes.ttl.acl`, the entry for `notes.ttl` is dropped
    // too.
    if (url.endsWith(QLatin1String(".acl")))
        PodHttpClient::instance().forget(url.chopped(4));
    const PodResponse response = co_await send("DELETE", url, commonHeaders(mediaTypeFor(contentType, url).toLatin1()));
    checkDeleteResponse(url, response.status, response.body);
}

// Tries the cheapest source first: what the start reads saw, then HEAD if asked for, then GET. A
// HEAD answered with 401 or 500 therefore costs a second request, and the same answer to GET ends
// in `unknown` and a log entry, not in an exception.
QCoro::Task<ResourceStatus> checkResourceStatus(QString url, bool isFile, bool useHead)
{
    // What this start already saw of it needs no request of its own.
    if (const std::optional<bool> seen = PodHttpClient::instance().startReads().seen(url))
        co_return *seen ? ResourceStatus::exist : ResourceStatus::notExist;
    if (useHead) {
        const PodResponse head = co_await probe("HEAD", url, isFile);
        if (const std::optional<ResourceStatus> status = probeStatus(head.status))
            co_return *status;
        qInfo().noquote() << QStringLiteral("HEAD %1 returned %2, retrying with GET.").arg(url).arg(head.status);
    }
    const PodResponse get = co_await probe("GET", url, isFile);
    if (const std::optional<ResourceStatus> status = probeStatus(get.status))
        co_return *status;
    qInfo().noquote() << QStringLiteral("Failed to check resource status.\nURL: ") + url + QStringLiteral("\nERR: ")
            + QString::fromUtf8(get.body);
    co_return ResourceStatus::unknown;
}

QCoro::Task<ContainerListing> getResourcesInContainer(QString url)
{
    // The form with the slash serves both the request and the parser, so `a/sub` and `a/sub/` give
    // the same listing.
    const QString container = containerUrlWithSlash(url);
    // Some servers answer "*/*" with JSON-LD.
    Headers headers{{"Accept", "text/turtle"}, {"Connection", "keep-alive"}};
    const PodResponse response = co_await send("GET", container, headers + kNoCache, {}, {}, kMaxListingBytes);
    checkListingResponse(response.status);
    co_return parseContainerListing(QString::fromUtf8(response.body), container);
}

// Sends the update as given and with no condition; a malformed query is found only by the server,
// whose refusal checkUpdateResponse turns into an exception.
QCoro::Task<void> updateFileByQuery(QString url, QString sparqlUpdate)
{
    const PodResponse response
        = co_await send("PATCH", url, commonHeaders("application/sparql-update"), sparqlUpdate.toUtf8());
    checkUpdateResponse(response.status);
}

} // namespace tessary::pod
