// Drawing into a Raster the way the classic toolkit's canvas draws into an image control:
// filled and outlined rectangles and pen lines, always clipped to the raster.
#pragma once

#include <cstdint>

#include "common/Raster.h"

namespace huecast {

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const Colour&) const = default;
};

inline constexpr Colour kBlack{0, 0, 0};

// Columns left..right-1 and rows top..bottom-1: right and bottom are just outside, as in the
// toolkit's rectangles, so a 10-pixel cell at x is {x, y, x + 10, y + 10}.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The colour at (x, y), which must lie inside the raster.
Colour PixelAt(const Raster& raster, int x, int y);

// Any coordinates are accepted; pixels outside the raster are left out, and a line far outside
// costs no more than one across the raster.
class Canvas {
  public:
    explicit Canvas(Raster& raster) : raster_(raster) {}

    void FillRect(const PixelRect& rect, Colour colour);
    // A one-pixel outline along the rectangle's outermost columns and rows.
    void FrameRect(const PixelRect& rect, Colour colour);

    // The pen starts black at (0, 0).
    void SetPenColour(Colour colour) { pen_ = colour; }
    void MoveTo(int x, int y);
    // A one-pixel line from the pen position to (x, y), leaving (x, y) itself undrawn so that
    // joined segments touch each point once; the pen then stands at (x, y).
    void LineTo(int x, int y);

  private:
    void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, Colour colour);
    void Put(int64_t x, int64_t y, Colour colour);

    Raster& raster_;
    Colour pen_ = kBlack;
    int penX_ = 0;
    int penY_ = 0;
};

}  // namespace huecast
