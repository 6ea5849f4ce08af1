#include "pod/http/pod_responses.h"

#include <cstddef>
#include <cstdint>

// Container listings and entity tags as the pod server sends them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::pod;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ContainerListing listing
        = parseContainerListing(QString::fromUtf8(bytes), QStringLiteral("http://localhost:3000/alice/list/"));
    for (const QString& name : listing.files + listing.subDirs)
        if (name.isEmpty())
            __builtin_trap(); // every listed entry has a name
    strongEtag(bytes.left(256));
    return 0;
}
