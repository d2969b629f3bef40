// JPEG bytes through "Load Image" and the fitting for display, and the reader of the ICC
// profile a JPEG carries.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/EmbeddedProfile.h"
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
    JpegEmbeddedProfile(std::vector<uint8_t>(data, data + size));
    return 0;
}
