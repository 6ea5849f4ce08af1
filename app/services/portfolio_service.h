#pragma once

#include "app/models/account.h"

#include <optional>

namespace tessary {

// Valuation of one account from its figures, the cached quotes and the cached exchange rates.
// An absent result means the account cannot be valued yet (no price or no rate).
class PortfolioService {
public:
    static std::optional<double> priceFor(const Account& account);
    static std::optional<double> nativeValue(const Account& account);
    static std::optional<double> audValue(const Account& account);
    static std::optional<double> nativeValueAt(const Account& account, const DateTime& instant);
    static std::optional<double> changeSinceFYStart(const Account& account, const DateTime& now = DateTime::now());
    static std::optional<double> estimatedMonthly(const Account& account);
};

} // namespace tessary
