// BMP bytes through "Load Image" (QImage's reader) and the fitting for display, and through the
// band reader where it opens them.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/LoadImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    const auto path = fuzz::ScratchFile(data, size, ".bmp");
    Raster raster;
    MessageList messages;
    bool clean = false;
    try {
        LoadRasterFromFile(path, raster, messages);
        clean = messages.messages.empty();
    } catch (const HueCastError&) {
    }
    fuzz::CheckBandsAgainst(path, clean, raster);
    try {
        FitIntoBox(raster);
    } catch (const HueCastError&) {
    }
    return 0;
}
