#pragma once

#include "app/models/account.h"

#include <QList>

namespace tessary::preview {

// Every account type, AUD and foreign currencies, holdings with and without a price, a closed account.
QList<Account> fixturePortfolio();

} // namespace tessary::preview
