// Profile bytes: load, decode both LUT tags, wipe every table, encode, and the views' readers.
#include <memory>

#include "FuzzFile.h"
#include "common/Errors.h"
#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    static auto store = std::make_unique<ProfileStore>();  // kept between inputs, as in a run
    LineLog log;
    try {
        LoadProfile(fuzz::ScratchFile(data, size, ".icm"), *store, log);
    } catch (const HueCastError&) {
        return 0;
    }
    for (LutRecord* record : {&store->a2b, &store->b2a}) {
        WipeInLut(*record);
        WipeOutLut(*record);
    }
    EncodeProfile(*store);
    return 0;
}
