// Compressing a picture on several cores while its rows are still coming: the rows are taken
// top first on the calling thread a band at a time, each band is compressed on a thread of its
// own, and the results are written in band order. A few bands exist at once, never the picture.
#pragma once

#include <functional>

namespace huecast {

// What EncodeInBands calls for band `index` in slot `slot`, one of `slots` places the caller
// keeps for a band's buffers; a slot is reused once its band has been delivered.
struct BandSteps {
    std::function<void(int index, int slot)> fill;     // the calling thread, bands in order
    std::function<void(int index, int slot)> encode;   // a worker thread
    std::function<void(int index, int slot)> deliver;  // the calling thread, bands in order
};

// The number of slots EncodeInBands uses for `bands` bands: one for each core to compress and
// one being filled, no more than there are bands.
int BandSlotsFor(int bands);

// Runs the steps for bands 0 to bands - 1. A band of a one-band picture is encoded on the
// calling thread. The first exception of any step ends the run once no worker is left running,
// and is rethrown; no step starts after it.
void EncodeInBands(int bands, const BandSteps& steps);

}  // namespace huecast
