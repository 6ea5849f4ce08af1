// Any text either fails with FormatError or reads as accounts whose written form reads back to
// the same accounts and the same text.
#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)tessary::DateTime::parse(text);
    QList<tessary::Account> accounts;
    try {
        accounts = tessary::decodePortfolio(text);
    } catch (const tessary::FormatError&) {
        return 0;
    }
    const std::string written = tessary::encodePortfolio(accounts, tessary::PortfolioLayout::compact);
    const QList<tessary::Account> again = tessary::decodePortfolio(written);
    if (tessary::encodePortfolio(again, tessary::PortfolioLayout::compact) != written)
        std::abort();
    return 0;
}
