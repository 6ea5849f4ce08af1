#include "pod/format/css_account_answers.h"

#include <cstddef>
#include <cstdint>

// The pod server's account-API answers (index, login, pod creation, password logins).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::pod;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QJsonObject> controls = accountControls(body)) {
        accountControl(*controls, "account", "create");
        accountControl(*controls, "password", "login");
        accountControl(*controls, "account", "pod");
    }
    if (const std::optional<QString> token = accountAuthorization(body); token && token->isEmpty())
        __builtin_trap(); // an empty token is no token
    createdPodAddress(body);
    passwordLoginFor(body, QStringLiteral("Alice@Example.org"));
    return 0;
}
