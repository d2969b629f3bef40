// TIFF bytes through the TIFF reader, and through the band reader where it opens them.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/TiffReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    const auto path = fuzz::ScratchFile(data, size, ".tif");
    Raster raster;
    MessageList messages;
    bool clean = false;
    try {
        ReadTiffFile(path, raster, messages);
        clean = messages.messages.empty();
    } catch (const HueCastError&) {
    }
    fuzz::CheckBandsAgainst(path, clean, raster);
    return 0;
}
