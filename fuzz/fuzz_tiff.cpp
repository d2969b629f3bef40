// TIFF bytes through the TIFF reader, through the band reader where it opens them, and through
// the reader of the profile a TIFF embeds.
#include "FuzzFile.h"
#include "common/Errors.h"
#include "imagefile/EmbeddedProfile.h"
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
    try {
        const std::vector<uint8_t> profile = ReadEmbeddedProfile(path);
        if (profile.size() > size)
            __builtin_trap();  // a profile is bytes of the file, never more
    } catch (const HueCastError&) {
    }
    return 0;
}
