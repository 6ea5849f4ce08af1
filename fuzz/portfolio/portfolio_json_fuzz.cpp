// Any text either fails with FormatError or reads as accounts whose written form reads back to
// the same accounts and the same text; the direct reader reads what the DOM reader reads, or nothing.
#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"
#include "app/models/portfolio_reader.h"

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
        if (tessary::PortfolioReader::direct(text))
            std::abort(); // the direct reader took a text the DOM reader refuses
        return 0;
    }
    if (const auto direct = tessary::PortfolioReader::direct(text);
        direct && *direct != tessary::PortfolioReader::dom(text))
        std::abort();
    const std::string written = tessary::encodePortfolio(accounts, tessary::PortfolioLayout::compact);
    const QList<tessary::Account> again = tessary::decodePortfolio(written);
    if (tessary::encodePortfolio(again, tessary::PortfolioLayout::compact) != written)
        std::abort();
    return 0;
}
