#pragma once

#include "app/models/account_series.h"

namespace tessary {

// The exchange service's rates for every day: it keeps only the latest table.
RateOnDay latestRates();
// The same, from a copy of the table taken now: safe to use on another thread.
RateOnDay snapshotRates();

} // namespace tessary
