#pragma once

#include "app/models/account.h"

#include <QList>

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// The portfolio as a JSON array of accounts: compact for the pod document, pretty (two spaces,
// one member per line) for the backup file. Both read back the same way.
enum class PortfolioLayout { compact, backup };

// With `start`, the text comes after it (a document around the portfolio, written in one go).
std::string encodePortfolio(const QList<Account>& accounts, PortfolioLayout layout, std::string start = {});
// The same text in consecutive pieces (a large portfolio is written on several threads at once),
// for a caller that hands them on without joining them.
std::vector<std::string> encodePortfolioPieces(
    const QList<Account>& accounts, PortfolioLayout layout, std::string start = {});
// Consecutive pieces of text as one, copied once.
std::string joinedPieces(const std::vector<std::string>& pieces);
std::string encodeAccount(const Account& account, PortfolioLayout layout);

// Throws FormatError: not UTF-8, not JSON, not an array of objects, or an account that does not
// read ("account at index 2, entry at index 5: \"amount\" must be a number").
QList<Account> decodePortfolio(std::string_view utf8);
// One account object's text.
Account decodeAccount(std::string_view utf8);

} // namespace tessary
