#pragma once

#include "app/models/account.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessary {

// What makes a portfolio file unfit to take in, in words ("account at index 3 has the id … of the
// account at index 1"), or nothing: two accounts with one id, or a history whose replayed sums
// leave the range of numbers (stored as null, they would not read back).
std::optional<QString> portfolioProblem(const QList<Account>& accounts);

} // namespace tessary
