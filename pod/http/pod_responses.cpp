/*
 * Turns HTTP statuses into results or exceptions, and derives the addresses and link header that
 * requests need, without state or network access. A check returns normally for the statuses it
 * accepts; 403 gets a typed exception, and most other refusals end in fail() as a general error.
 * Where a check returns bool, true marks the special answer (not modified, or conflict), not
 * success.
 */
#include "pod/http/pod_responses.h"

#include "pod/core/pod_exceptions.h"
#include "pod/format/vocabularies.h"

#include <stdexcept>

namespace tessary::pod {
namespace {

// [[noreturn]] is what lets checkPutIfMatchResponse end in its default case without returning a
// value.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

QString bodyText(const QByteArray& body)
{
    return QString::fromUtf8(body);
}

} // namespace

// Accepts 200 alone: another success such as 204 throws, as it would bring no document.
void checkGetResponse(const QString& url, int status)
{
    if (status == 200)
        return;
    if (status == 403)
        throw AccessForbiddenException(QStringLiteral("Access to ") + url + QStringLiteral(" is not allowed"));
    if (status == 404)
        throw ResourceNotExistException(url + QStringLiteral(" does not exist"));
    fail(QStringLiteral("Failed to get resource %1 (HTTP %2)").arg(url).arg(status));
}

bool checkTaggedGetResponse(const QString& url, int status)
{
    // Must come before checkGetResponse, which would throw for a 304.
    if (status == 304)
        return true;
    checkGetResponse(url, status);
    return false;
}

// `W/"a"` gives nothing, while `"a"` is kept with its quotes, ready to be sent back. If-Match
// compares strongly, so a weak tag could never satisfy it.
std::optional<QString> strongEtag(const QByteArray& header)
{
    if (header.isEmpty() || header.startsWith("W/"))
        return std::nullopt;
    return QString::fromLatin1(header);
}

bool checkPutIfMatchResponse(const QString& url, int status, const QByteArray& body)
{
    if (isSuccess(status))
        return false;
    switch (status) {
    case 412:
        return true;
    case 403:
        throw AccessForbiddenException(
            QStringLiteral("Permission denied (HTTP 403) writing \"") + url + QStringLiteral("\"."));
    default:
        fail(QStringLiteral("Failed to write resource!\nURL: ") + url + QStringLiteral("\nERROR: ") + bodyText(body));
    }
}

bool checkReplaceIfUnchangedResponse(const QString& url, int status, const QByteArray& body)
{
    // 409 is tested first because the PUT rule would throw for it; 412 and all the rest follow
    // that rule.
    return status == 409 || checkPutIfMatchResponse(url, status, body);
}

void checkCreateResponse(const QString& url, int status, const QByteArray& body)
{
    if (isSuccess(status))
        return;
    if (status == 403)
        throw AccessForbiddenException(QStringLiteral("Permission denied (HTTP 403) creating resource \"") + url
            + QStringLiteral("\". You do not have write access to this location on the "
                             "POD.\nERROR: ")
            + bodyText(body));
    fail(QStringLiteral("Failed to create resource!\nURL: ") + url + QStringLiteral("\nERROR: ") + bodyText(body));
}

void checkDeleteResponse(const QString& url, int status, const QByteArray& body)
{
    if (isSuccess(status))
        return;
    if (status == 403)
        throw AccessForbiddenException(QStringLiteral("Permission denied (HTTP 403) deleting resource \"") + url
            + QStringLiteral("\". You do not have delete access to this resource on the "
                             "POD.\nERROR: ")
            + bodyText(body));
    fail(QStringLiteral("Failed to delete resource!\nURL: ") + url + QStringLiteral("\nERROR: ") + bodyText(body));
}

// No value means that the status settles nothing, so the caller can try another method or report
// `unknown`. That covers 401, redirects and server errors.
std::optional<ResourceStatus> probeStatus(int status)
{
    switch (status) {
    case 200:
    case 204:
        return ResourceStatus::exist;
    case 403:
        return ResourceStatus::forbidden;
    case 404:
        return ResourceStatus::notExist;
    default:
        return std::nullopt;
    }
}

void checkListingResponse(int status)
{
    if (status == 200)
        return;
    if (status == 403)
        throw AccessForbiddenException(QStringLiteral("Access to resource denied!"));
    // A missing container (404) ends here too, with no type of its own.
    throw AccessFailedException(QStringLiteral("Access to resource failed!"));
}

void checkUpdateResponse(int status)
{
    if (!isSuccess(status))
        fail(QStringLiteral("Failed to write profile data! Try again in a while."));
}

// For the file `h/a/b.ttl` the pieces are h, a, b.ttl, so nameAt is 2, the slug `b.ttl` and the
// parent `h/a/`. For the container `h/a/sub/` there are four pieces, the last one empty; nameAt is
// again 2 and the slug `sub`.
PostTarget postTargetFor(const QString& url, bool isFile)
{
    QStringList pieces = url.split(QLatin1Char('/'));
    // A container URL ends in "/", so its name is the piece before the last (empty) one.
    const qsizetype nameAt = isFile ? pieces.size() - 1 : pieces.size() - 2;
    // At least one piece must remain for the parent: a bare `b.ttl` gives nameAt 0 and throws.
    if (nameAt < 1)
        fail(QStringLiteral("Cannot find the parent container of ") + url);
    const QString slug = pieces.at(nameAt);
    pieces = pieces.mid(0, nameAt);
    return {pieces.join(QLatin1Char('/')) + QLatin1Char('/'), slug};
}

// Tells an LDP server which kind of resource is meant, a container or a plain one.
QString ldpTypeLink(bool isFile)
{
    return QStringLiteral("<") + vocab::kLdp + (isFile ? QStringLiteral("Resource") : QStringLiteral("BasicContainer"))
        + QStringLiteral(">; rel=\"type\"");
}

QString containerUrlWithSlash(const QString& url)
{
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

} // namespace tessary::pod
