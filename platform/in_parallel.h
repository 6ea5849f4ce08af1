#pragma once

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tessary::platform {

// How many threads large work is split over: one per core, a few at most (the app shares the
// machine, and beyond that the memory bus, not the cores, sets the pace).
inline int workerThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Runs work(0) … work(n - 1), each on its own thread (the first on this one), and returns once all
// are done; the first exception thrown, by index, is raised again here.
template <class Work> void inParallel(int n, const Work& work)
{
    std::vector<std::exception_ptr> errors(size_t(std::max(n, 0)));
    const auto guarded = [&](int i) {
        try {
            work(i);
        } catch (...) {
            errors[size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(errors.size());
    for (int i = 1; i < n; ++i) {
        try {
            threads.emplace_back(guarded, i);
        } catch (const std::system_error&) {
            guarded(i); // no thread to be had: here, then
        }
    }
    if (n > 0)
        guarded(0);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace tessary::platform
