#pragma once

#include <QByteArray>

namespace tessary::preview {

// A month's OFX statement of a savings account ending yesterday: deposits, purchases, a fee and interest.
QByteArray fixtureOfxStatement();
// The same month as a bank's CSV export: no header, day-first dates, signed amounts, a running balance.
QByteArray fixtureCsvStatement();

} // namespace tessary::preview
