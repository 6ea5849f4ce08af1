#include "pod/solid/utils/encryption.h"
#include "pod/solid/utils/key_files.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// Encrypted resources and key files from the pod: any input may fail, none may crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::pod;
    static const QString url = QStringLiteral("http://localhost:3000/alice/tessary/data/a.ttl");
    static const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");
    static const QByteArray key(32, 'k');
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        if (const std::optional<EncFields> fields = extractEncFields(text, url))
            decryptEncFields(*fields, key);
    } catch (const std::exception&) {
    }
    try {
        const EncKeysFile file = parseEncKeysFile(text, url);
        decryptPrivateKey(file, key);
    } catch (const std::exception&) {
    }
    try {
        for (const IndKeyRecord& record : parseIndKeysFile(text, webId))
            decryptIndividualKey(record, key);
    } catch (const std::exception&) {
    }
    isContentEncrypted(text, url);
    return 0;
}
