// CIEDE2000 colour difference (kL = kC = kH = 1), the formula of CIE 142-2001 as Sharma, Wu and
// Dalal write it out, with the powers and angles it needs and no more: the proof computes it for
// every pixel of a picture.
#pragma once

#include "engine/TagPipelines.h"

namespace huecast {

double DeltaE2000(const Lab& x, const Lab& y);

}  // namespace huecast
