// The colours a worker has met and what they became: photographs repeat their colours many
// times, and a colour looked up costs nothing next to one taken through a profile's tables.
#pragma once

#include <cstdint>
#include <vector>

namespace huecast {

// A direct-mapped table of 8-bit colours (three bytes, in whatever order the pixels come): a
// slot holds the last colour that hashed to it.
template <typename Value>
class ColourCache {
  public:
    struct Slot {
        uint32_t key = ~0u;  // the three bytes of the colour; ~0: empty
        Value value{};
    };

    static uint32_t Key(const uint8_t* p) {
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    Slot& At(uint32_t key) { return slots_[(key * 0x9E3779B1u) >> (32 - kBits)]; }

    // One row's colours not found, their values, and per pixel the index of its value among
    // them (-1: found).
    std::vector<uint8_t> missing;
    std::vector<Value> values;
    std::vector<int> from;

  private:
    static constexpr int kBits = 18;
    std::vector<Slot> slots_ = std::vector<Slot>(size_t{1} << kBits);
};

// One row of `width` pixels through `cache`: `use(value, pixel)` is called for every pixel with
// its colour's value; the colours not in the cache are handed at once to `convert(pixels,
// count, values)`, which works out their values, and are then kept.
template <typename Value, typename Convert, typename Use>
void ThroughCache(uint8_t* row, int width, ColourCache<Value>& cache, const Convert& convert,
                  const Use& use) {
    using Cache = ColourCache<Value>;
    cache.missing.clear();
    cache.from.assign(static_cast<size_t>(width), -1);
    int misses = 0;
    for (int x = 0; x < width; ++x) {
        uint8_t* p = row + 3 * x;
        const uint32_t key = Cache::Key(p);
        // A pixel like the one before it takes its value, found or still to come.
        if (x > 0 && key == Cache::Key(p - 3) && cache.from[static_cast<size_t>(x - 1)] >= 0) {
            cache.from[static_cast<size_t>(x)] = cache.from[static_cast<size_t>(x - 1)];
            continue;
        }
        const typename Cache::Slot& slot = cache.At(key);
        if (slot.key == key) {
            use(slot.value, p);
            continue;
        }
        cache.from[static_cast<size_t>(x)] = misses++;
        cache.missing.insert(cache.missing.end(), p, p + 3);
    }
    if (misses == 0)
        return;
    cache.values.resize(static_cast<size_t>(misses));
    convert(cache.missing.data(), misses, cache.values.data());
    for (int i = 0; i < misses; ++i) {
        const uint8_t* p = cache.missing.data() + 3 * i;
        typename Cache::Slot& slot = cache.At(Cache::Key(p));
        slot.key = Cache::Key(p);
        slot.value = cache.values[static_cast<size_t>(i)];
    }
    for (int x = 0; x < width; ++x)
        if (const int i = cache.from[static_cast<size_t>(x)]; i >= 0)
            use(cache.values[static_cast<size_t>(i)], row + 3 * x);
}

}  // namespace huecast
