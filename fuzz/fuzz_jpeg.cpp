// JPEG bytes through "Load Image" and the fitting for display, through the band reader (which
// must read them as the whole decoder does, or refuse them alike), and the reader of the ICC
// profile a JPEG carries.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/EmbeddedProfile.h"
#include "imagefile/LoadImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    const auto path = fuzz::ScratchFile(data, size, ".jpg");
    Raster raster;
    MessageList messages;
    std::string refusal;
    try {
        LoadRasterFromFile(path, raster, messages);
    } catch (const HueCastError& e) {
        refusal = e.what();
    }
    fuzz::CheckBandsAgainst(path, refusal.empty(), raster, refusal);
    try {
        FitIntoBox(raster);
    } catch (const HueCastError&) {
    }
    JpegEmbeddedProfile(std::vector<uint8_t>(data, data + size));
    return 0;
}
