#include "ui_kit/backup/backup_format.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// A backup file is whatever the user picks: any input may be refused, none may crash. The first
// byte picks what the rest is: the file itself, its header JSON (gzipped here, so that changes
// reach the header checks rather than the gzip checksum), or a decrypted payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::ui;
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        switch (data[0] % 3) {
        case 0:
            inspectBackup(rest);
            headerSummaryJson(rest);
            break;
        case 1: {
            const QByteArray file = gzipBytes(rest);
            inspectBackup(file);
            headerSummaryJson(file);
            break;
        }
        default:
            parsePayloadJson(rest);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
