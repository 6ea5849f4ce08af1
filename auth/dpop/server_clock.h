#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QUrl>

#include <chrono>

namespace tessary::auth {

// The issuer's idea of the present time, learned from its Date header, so that proofs are
// accepted even when this machine's clock is off. One process-wide offset.
class ServerClock {
public:
    // At most once per 600 s after a success; failures change nothing, so the next call retries.
    static QCoro::Task<void> syncWith(QUrl url);
    static QDateTime now(); // UTC
    static std::chrono::milliseconds offset();
    // An offset measured by an earlier process, taken as if measured now.
    static void adopt(std::chrono::milliseconds offset);
    // Back to the device clock and "never synchronised".
    static void reset();
};

} // namespace tessary::auth
