#pragma once

#include "app/models/account_type.h"

#include <QString>

namespace tessary {

// The label of an entry's main figure, the same on the record and the entry edit pages.
QString entryValueLabel(AccountEventType type, bool shares);

} // namespace tessary
