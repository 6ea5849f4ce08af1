#pragma once

#include "pod/format/container_listing.h"
#include "pod/format/resource_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// How each pod request reads the server's answer: which statuses succeed, and the error (with its
// exact message) raised for the others. Kept apart from the sending so the rules stand on their own.
namespace tessary::pod {

// getResource: 200 passes; 403, 404 and anything else raise.
void checkGetResponse(const QString& url, int status);
// getResourceTagged: 200 passes (false), 304 passes as "not modified" (true); the rest as checkGetResponse.
bool checkTaggedGetResponse(const QString& url, int status);
// The strong form of an entity tag: nothing for a missing, empty or weak ("W/…") tag.
std::optional<QString> strongEtag(const QByteArray& header);
// putResourceIfMatch: any 2xx passes (false); 412 is a conflict (true); 403 and the rest raise.
bool checkPutIfMatchResponse(const QString& url, int status, const QByteArray& body);
// replaceIfContentUnchanged: any 2xx passes (false); 409 and 412 are a conflict (true); the rest as
// checkPutIfMatchResponse.
bool checkReplaceIfUnchangedResponse(const QString& url, int status, const QByteArray& body);
// createResource: any 2xx passes (servers answer a replacing PUT with 200, 204 or 205).
void checkCreateResponse(const QString& url, int status, const QByteArray& body);
// deleteResource: any 2xx passes; 404 raises like every other status.
void checkDeleteResponse(const QString& url, int status, const QByteArray& body);
// checkResourceStatus: 200/204 exist, 403 forbidden, 404 notExist; nothing for any other status.
std::optional<ResourceStatus> probeStatus(int status);
// getResourcesInContainer: 200 passes; 403 AccessForbiddenException, others AccessFailedException.
void checkListingResponse(int status);
// updateFileByQuery: any 2xx passes.
void checkUpdateResponse(int status);

// Where a POST that creates `url` goes: the parent container and the slug.
struct PostTarget {
    QString parentUrl;
    QString slug;
};
PostTarget postTargetFor(const QString& url, bool isFile);

// The "Link" header naming the LDP interaction model of a file or a container.
QString ldpTypeLink(bool isFile);

// A container URL as listed: "/" appended when missing.
QString containerUrlWithSlash(const QString& url);

} // namespace tessary::pod
