// JPEG bytes through "Load Image" and the fitting for display.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/LoadImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    Raster raster;
    MessageList messages;
    try {
        LoadRasterFromFile(fuzz::ScratchFile(data, size, ".jpg"), raster, messages);
        FitIntoBox(raster);
    } catch (const HueCastError&) {
    }
    return 0;
}
