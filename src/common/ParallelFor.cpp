/*
 * Runs a loop body over [0, count) in chunks of `grain` indices on short-lived threads: the caller
 * works as worker 0, and helper threads take the rest, all drawing chunk numbers from one shared
 * atomic counter.
 */
#include "common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace huecast {

int HardwareWorkers() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void ParallelFor(int64_t count, int64_t grain, int workers,
                 const std::function<void(int64_t begin, int64_t end, int worker)>& body) {
    if (count <= 0)
        return;
    grain = std::max<int64_t>(grain, 1);
    // Ceiling division, and no more threads than chunks: count 10 with grain 4 gives 3 chunks, so
    // asking for 8 workers starts only 3 threads.
    const int64_t chunks = (count + grain - 1) / grain;
    const int threads = static_cast<int>(std::clamp<int64_t>(workers, 1, chunks));

    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    auto work = [&](int worker) {
        for (;;) {
            const int64_t chunk = next.fetch_add(1, std::memory_order_relaxed);
            // Once a body has thrown, each thread stops at its next draw; chunks already running
            // still finish.
            if (chunk >= chunks || failed.load(std::memory_order_relaxed))
                return;
            const int64_t begin = chunk * grain;
            try {
                body(begin, std::min(count, begin + grain), worker);
            } catch (...) {
                const std::lock_guard lock(errorMutex);
                if (!firstError)
                    firstError = std::current_exception();
                failed = true;
            }
        }
    };

    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    // Destroying the jthreads joins them, so every body has returned before firstError is read.
    helpers.clear();  // joins
    if (firstError)
        std::rethrow_exception(firstError);
}

}  // namespace huecast
