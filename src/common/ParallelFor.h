// Splitting a loop over the machine's cores, with threads that live for one call only.
#pragma once

#include <cstdint>
#include <functional>

namespace huecast {

// The number of threads worth starting for work that keeps every core busy (at least 1).
int HardwareWorkers();

// Calls body(begin, end, worker) for consecutive chunks of at most `grain` indices covering
// [0, count), on up to `workers` threads including the caller's; `worker` (0 to workers - 1)
// names the thread, so each can keep scratch data of its own. Chunks are handed out in order as
// threads become free, so a core slowed by other work takes fewer of them. Returns when every
// chunk is done; if a chunk throws, the chunks not yet started are skipped and the first
// exception is rethrown here.
void ParallelFor(int64_t count, int64_t grain, int workers,
                 const std::function<void(int64_t begin, int64_t end, int worker)>& body);

}  // namespace huecast
