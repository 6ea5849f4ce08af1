#include "pod/keys/encryption.h"
#include "pod/keys/key_files.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// Encrypted resources and key files from the pod: any input may fail, none may crash. The first
// byte picks the reader, so that each input costs one parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::pod;
    static const QString url = QStringLiteral("http://localhost:3000/alice/tessary/data/a.ttl");
    static const QString webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");
    static const QByteArray key(32, 'k');
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        switch (data[0] % 4) {
        case 0:
            if (const std::optional<EncFields> fields = extractEncFields(text, url))
                decryptEncFields(*fields, key);
            break;
        case 1:
            decryptPrivateKey(parseEncKeysFile(text, url), key);
            break;
        case 2:
            for (const IndKeyRecord& record : parseIndKeysFile(text, webId))
                decryptIndividualKey(record, key);
            break;
        default:
            isContentEncrypted(text, url);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
