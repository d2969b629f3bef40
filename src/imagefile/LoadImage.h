// "Load Image": an image file into the source raster by its extension, and the fitted copies
// the two image controls show.
#pragma once

#include <filesystem>

#include "common/MessageSink.h"
#include "common/Raster.h"

namespace huecast {

inline constexpr int kDisplayBox = 400;

// Loads `path` into `source`, choosing the decoder by the extension in any letter case (the
// formats table): JPEG (libjpeg), TIFF (the TIFF reader, which shows its own messages through
// `messages`), BMP and PNG (QImage). Any other extension throws FormatError "Unsupported image
// type <ext>". A JPEG, BMP or PNG that fails to decode throws and leaves `source` unchanged.
void LoadRasterFromFile(const std::filesystem::path& path, Raster& source, MessageSink& messages);

// The source fitted into kDisplayBox x kDisplayBox by nearest-neighbour resampling: the longer
// side becomes 400, the other W x s rounded (halves to even); an empty source gives an empty
// raster.
Raster FitIntoBox(const Raster& source);

}  // namespace huecast
