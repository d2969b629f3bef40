#include "imagefile/BandEncoder.h"

#include <algorithm>
#include <deque>
#include <future>

#include "common/ParallelFor.h"

namespace huecast {

int BandSlotsFor(int bands) {
    return std::clamp(HardwareWorkers() + 1, 1, std::max(bands, 1));
}

void EncodeInBands(int bands, const BandSteps& steps) {
    if (bands <= 0)
        return;
    if (bands == 1) {
        steps.fill(0, 0);
        steps.encode(0, 0);
        steps.deliver(0, 0);
        return;
    }
    const int slots = BandSlotsFor(bands);
    // The bands being encoded, oldest first. On an exception the futures' destructors wait for
    // their workers before the slots they write into can go.
    std::deque<std::future<void>> running;
    int delivered = 0;
    auto deliverOldest = [&] {
        std::future<void> oldest = std::move(running.front());
        running.pop_front();
        oldest.get();  // rethrows the worker's failure
        steps.deliver(delivered, delivered % slots);
        ++delivered;
    };
    for (int index = 0; index < bands; ++index) {
        if (static_cast<int>(running.size()) == slots)
            deliverOldest();
        const int slot = index % slots;
        steps.fill(index, slot);
        running.push_back(
            std::async(std::launch::async, [&steps, index, slot] { steps.encode(index, slot); }));
    }
    while (!running.empty())
        deliverOldest();
}

}  // namespace huecast
