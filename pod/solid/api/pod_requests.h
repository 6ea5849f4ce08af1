#pragma once

#include "pod/solid/api/pod_responses.h"
#include "pod/solid/utils/change_if_unchanged.h"
#include "pod/solid/utils/resource_types.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The authenticated operations on pod resources. Each asks the login for a token and a DPoP proof
// for its exact URL and method, and raises the typed errors of pod_responses for the statuses it
// does not accept.
namespace tessary::pod {

QCoro::Task<QByteArray> getResource(QString url);

struct TaggedResource {
    std::optional<QByteArray> body; // absent when not modified
    std::optional<QString> etag;
    bool notModified = false;
};
QCoro::Task<TaggedResource> getResourceTagged(QString url, std::optional<QString> etag);

QCoro::Task<ConditionalWriteOutcome> putResourceIfMatch(QString url, QString text,
                                                        std::optional<QString> ifMatch = std::nullopt);

struct CreateOptions {
    QByteArray content; // text as UTF-8
    ResourceContentType contentType = ResourceContentType::turtleText;
    bool isFile = true;
    bool replaceIfExist = true;
};
// Options are taken by reference and copied before the first suspension: g++ 12 destroys a
// brace-initialised aggregate passed by value to a coroutine twice.
QCoro::Task<void> createResource(QString url, const CreateOptions& options = {});
QCoro::Task<void> createDir(QString url);
QCoro::Task<void> deleteResource(QString url, ResourceContentType contentType);

QCoro::Task<ResourceStatus> checkResourceStatus(QString url, bool isFile = true, bool useHead = false);

QCoro::Task<ContainerListing> getResourcesInContainer(QString url);

QCoro::Task<void> updateFileByQuery(QString url, QString query);

} // namespace tessary::pod
