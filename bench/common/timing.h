#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace tessary::bench {

inline constexpr int kRuns = 5;

// The fastest of kRuns runs, in milliseconds: a busy machine only ever adds time. `setup` runs
// untimed before each run.
template <class S, class F>
double bestMs(S&& setup, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        setup();
        const auto t = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    return best;
}

template <class F>
double bestMs(F&& f)
{
    return bestMs([] {}, f);
}

inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace tessary::bench
