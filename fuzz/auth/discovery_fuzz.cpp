#include "auth/oidc/oidc_documents.h"

#include <cstddef>
#include <cstdint>

// The provider's discovery document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::auth;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QJsonObject> discovery = parseDiscovery(body))
        if (discovery->value(QLatin1String("issuer")).toString().isEmpty())
            __builtin_trap(); // an accepted document always names its issuer
    return 0;
}
