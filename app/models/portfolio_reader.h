#pragma once

#include "app/models/account.h"

#include <QList>

#include <optional>
#include <string_view>

namespace tessary {

// The two readers behind decodePortfolio. The direct one builds the accounts in one pass over the
// bytes and gives up (nothing) on anything it is not sure of: any error, and the rare forms
// (escaped member names, surrogate escapes, deep nesting, a repeated "events"). The DOM reader then
// reads the text again and names the problem. Whatever the direct one returns, the DOM one
// returns too.
class PortfolioReader {
public:
    static std::optional<QList<Account>> direct(std::string_view utf8);
    // Throws FormatError.
    static QList<Account> dom(std::string_view utf8);

private:
    class Reader;
};

} // namespace tessary
