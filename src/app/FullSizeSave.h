// File > Save Image at Full Size and the proof's full-size save: the loaded picture as it was
// read, converted band by band into the chosen file while a progress dialog can stop it.
#pragma once

#include "app/AppContext.h"
#include "imagefile/BandedProcess.h"

namespace huecast::app {

// Asks for the file, then writes the full-size picture through `convert` (bands in BGR order).
// Says "No image to save" when none is loaded. Cancelling leaves the chosen file as it was.
void SaveFullSize(AppContext& context, const BandConvert& convert);

}  // namespace huecast::app
