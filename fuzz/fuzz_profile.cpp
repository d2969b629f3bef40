// Profile bytes: load, decode both LUT tags, wipe every table, encode, and the views' readers.
#include <memory>

#include "FuzzFile.h"
#include "color/Pipelines.h"
#include "common/Errors.h"
#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"
#include "views/CurveView.h"
#include "views/SliceView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    static auto store = std::make_unique<ProfileStore>();  // kept between inputs, as in a run
    LineLog log;
    try {
        LoadProfile(fuzz::ScratchFile(data, size, ".icm"), *store, log);
    } catch (const HueCastError&) {
        return 0;
    }
    // Every stage of both pipelines on a few colours, and every view, before and after the
    // wipes: the records' counts and grids are the decoder's word, and nothing may read past them.
    const auto readAll = [&store] {
        ColorRegisters reg;
        for (const uint16_t v :
             {uint16_t{0}, uint16_t{0x8000}, uint16_t{0xFF00}, uint16_t{0xFFFF}}) {
            reg.DevRGB = {v, uint16_t(0xFFFF - v), v};
            RunA2B(reg, store->a2b, {true, true, true, true});
            RunB2A(reg, store->b2a, {true, true, true, true});
        }
        for (const LutRecord* record : {&store->a2b, &store->b2a}) {
            PlotInputTables(*record);
            PlotOutputTables(*record);
            DrawB2ASlice(*record, 1);
            DrawA2BSlice(reg, *record, 1);
        }
    };
    readAll();
    for (LutRecord* record : {&store->a2b, &store->b2a}) {
        WipeInLut(*record);
        WipeOutLut(*record);
    }
    readAll();
    EncodeProfile(*store);
    return 0;
}
