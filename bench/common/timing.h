#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <vector>

namespace tessary::bench {

inline constexpr int kRuns = 5;

template <class F> double timedMs(F&& f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The fastest of kRuns runs, in milliseconds: a busy machine only ever adds time. `setup` runs
// untimed before each run.
template <class S, class F> double bestMs(S&& setup, F&& f)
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

template <class F> double bestMs(F&& f)
{
    return bestMs([] {}, f);
}

// The runs of each of several operations, taken in turns (A, B, A, B, ...) so that a machine busy
// for a while slows them alike instead of whichever happened to run then.
struct Turns {
    double best = 0; // the fastest run: what the machine's noise, which only adds, leaves
    double median = 0; // the middle run: for a peer whose answer time itself varies
};

template <std::size_t N>
std::array<Turns, N> turnsOfEachMs(const std::array<std::function<void()>, N>& operations, int runs = kRuns)
{
    std::array<std::vector<double>, N> times;
    for (int i = 0; i < runs; ++i)
        for (std::size_t k = 0; k < N; ++k) {
            const auto t = std::chrono::steady_clock::now();
            operations[k]();
            times[k].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
        }
    std::array<Turns, N> turns;
    for (std::size_t k = 0; k < N; ++k) {
        std::vector<double>& t = times[k];
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        turns[k] = Turns{t.front(), n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2};
    }
    return turns;
}

// The fastest run of each, taken in turns.
template <std::size_t N>
std::array<double, N> bestOfEachMs(const std::array<std::function<void()>, N>& operations, int runs = kRuns)
{
    const std::array<Turns, N> turns = turnsOfEachMs(operations, runs);
    std::array<double, N> best;
    for (std::size_t k = 0; k < N; ++k)
        best[k] = turns[k].best;
    return best;
}

inline long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace tessary::bench
