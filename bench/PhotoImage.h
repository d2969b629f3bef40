// A deterministic stand-in for a photograph: smooth gradients, texture and sensor noise, with
// about as many distinct colours per pixel as a real one.
#pragma once

#include "common/Raster.h"

namespace huecast::bench {

// The same scene at any size: positions are taken relative to the width and height, so a small
// rendition looks like a downscaled large one.
Raster MakePhotoLikeImage(int width, int height);

}  // namespace huecast::bench
