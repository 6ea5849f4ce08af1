#pragma once

#include "app/models/account.h"

#include <QList>

namespace tessary {

inline constexpr int kGeneratedAccounts = 200;
inline constexpr int kGeneratedEntries = 100000;

// A heavy portfolio, the same on every run: every account type and entry kind, non-ASCII notes.
QList<Account> generatedPortfolio();

} // namespace tessary
