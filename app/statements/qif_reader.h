#pragma once

#include "app/statements/statement.h"
#include "app/statements/statement_fields.h"

namespace tessary {

// QIF of a bank, card or cash account (!Type:Bank …): D date, T or U amount, P payee, M memo,
// N number, ^ ends a transaction. Raises naming the line that is wrong.
Statement readQif(const QString& text, DateOrder order);

} // namespace tessary
