// Any bytes, read as each format, either fail with StatementError or give transactions that each
// have a real date and a source id, no two alike.
#include "app/statements/statement_reader.h"

#include <QSet>

#include <cmath>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto format :
        {tessary::StatementFormat::ofx, tessary::StatementFormat::qif, tessary::StatementFormat::csv}) {
        tessary::StatementReadOptions options;
        options.format = format;
        try {
            const tessary::Statement statement = tessary::readStatement(bytes, options);
            QSet<QString> ids;
            for (const tessary::StatementTransaction& t : statement.transactions) {
                if (!t.date.isValid() || t.sourceId.isEmpty() || std::isnan(t.amount))
                    std::abort();
                ids.insert(t.sourceId);
            }
            // The bank's own ids may repeat; the hashed ones never do.
            if (format != tessary::StatementFormat::ofx && ids.size() != statement.transactions.size())
                std::abort();
        } catch (const tessary::StatementError&) {
        }
    }
    return 0;
}
