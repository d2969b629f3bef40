// TIFF bytes through the TIFF reader.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/TiffReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    Raster raster;
    MessageList messages;
    try {
        ReadTiffFile(fuzz::ScratchFile(data, size, ".tif"), raster, messages);
    } catch (const HueCastError&) {
    }
    return 0;
}
