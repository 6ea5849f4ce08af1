#include "auth/oidc/redirect_request.h"

#include <cstddef>
#include <cstdint>

// Any local process can connect to the login's loopback listener and send it anything.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::auth;
    const QByteArray received = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const RedirectRequest request = parseRedirectRequest(received, QStringLiteral("/callback"));
    if (request.kind == RedirectRequest::Kind::TooLarge && received.contains("\r\n\r\n"))
        __builtin_trap(); // a complete head is never refused for its size
    if (request.kind == RedirectRequest::Kind::Redirect) {
        for (const char* name : {"state", "code", "iss", "error", "error_description"})
            formValue(request.query, QLatin1String(name));
        request.query.queryItems(QUrl::FullyDecoded);
    }
    return 0;
}
