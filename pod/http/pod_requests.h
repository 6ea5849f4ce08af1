#pragma once

#include "pod/format/resource_types.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_responses.h"
#include "pod/resources/change_if_unchanged.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The authenticated operations on pod resources. URL arguments are full resource URLs; every
// operation raises (the pod library's typed errors or a general error with the message of its
// rule in pod_responses.h) and none returns a status code.
namespace tessary::pod {

// Bounds of answers that hold one kind of document, well above what any real pod holds.
inline constexpr qsizetype kMaxListingBytes = 16 * 1024 * 1024; // a container's listing
inline constexpr qsizetype kMaxKeyFileBytes = 16 * 1024 * 1024; // the key files

// Reads of a body larger than `maxBodyBytes` raise PodAnswerTooLargeError.
QCoro::Task<QByteArray> getResource(QString url, qsizetype maxBodyBytes = kMaxPodBodyBytes);
// The same GET, its answer unchecked; `watchBody` is shown the body as it arrives.
QCoro::Task<PodResponse> fetchResource(QString url, BodyWatcher watchBody = {});

struct TaggedResource {
    std::optional<QByteArray> body; // absent when not modified
    std::optional<QString> etag; // strong tag only
    bool notModified = false;
};
// With `etag`, asks for the body only when the resource has changed since.
QCoro::Task<TaggedResource> getResourceTagged(
    QString url, std::optional<QString> etag, qsizetype maxBodyBytes = kMaxPodBodyBytes);

// A PUT of Turtle text, conditional on `ifMatch` when given; a 412 is a conflict, not an error.
QCoro::Task<ConditionalWriteOutcome> putResourceIfMatch(
    QString url, QString turtle, std::optional<QString> ifMatch = std::nullopt);

// For a server that gives no strong entity tag: replaces the statements of `stored` (the document
// as read) by those of `turtle` in one SPARQL Update, which the server refuses (409, or 412) when
// the stored document has changed since; that refusal is a conflict, not an error. The server
// stores its own serialisation of the new statements. Raises when `stored` cannot stand as the
// condition (no statements, or blank nodes), and on any other refusal: Node Solid Server takes
// update bodies of at most 100 kB, so larger documents fail there with an error, never unguarded.
QCoro::Task<ConditionalWriteOutcome> replaceIfContentUnchanged(QString url, QByteArray stored, QByteArray turtle);

// A PUT of Turtle text that only creates ("If-None-Match: *"); a 412 (it exists) is a conflict.
QCoro::Task<ConditionalWriteOutcome> putResourceIfAbsent(QString url, QString turtle);

struct CreateOptions {
    ResourceContentType contentType = ResourceContentType::turtleText;
    bool isFile = true;
    bool replaceIfExist = true; // false: POST to the parent container with the name as slug
};
QCoro::Task<void> createResource(QString url, QByteArray content = {}, CreateOptions options = {});
QCoro::Task<void> createResource(QString url, QString text, CreateOptions options = {});
// A PUT that only replaces ("If-Match: *"): false when the resource is gone (412); otherwise
// raises as createResource does.
QCoro::Task<bool> replaceExistingResource(QString url, QByteArray content, ResourceContentType contentType);
QCoro::Task<void> createDir(QString url);
QCoro::Task<void> deleteResource(QString url, ResourceContentType contentType);

// exist / notExist / forbidden, or unknown for any other answer (401 included); HEAD first with
// `useHead`, then GET when HEAD's status says nothing.
QCoro::Task<ResourceStatus> checkResourceStatus(QString url, bool isFile = true, bool useHead = false);

QCoro::Task<ContainerListing> getResourcesInContainer(QString url);

QCoro::Task<void> updateFileByQuery(QString url, QString sparqlUpdate);

} // namespace tessary::pod
