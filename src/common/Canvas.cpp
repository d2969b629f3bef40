#include "common/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace huecast {

Colour PixelAt(const Raster& raster, int x, int y) {
    const uint8_t* p = raster.row(y) + static_cast<size_t>(x) * 3;
    return {p[2], p[1], p[0]};
}

void Canvas::Put(int64_t x, int64_t y, Colour colour) {
    if (x < 0 || y < 0 || x >= raster_.width || y >= raster_.height)
        return;
    uint8_t* p = raster_.row(static_cast<int>(y)) + static_cast<size_t>(x) * 3;
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
}

// Wider than int so that right - 1 or bottom - 1 of an extreme rectangle cannot overflow.
void Canvas::Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, Colour colour) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, raster_.width);
    bottom = std::min<int64_t>(bottom, raster_.height);
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = left; x < right; ++x)
            Put(x, y, colour);
}

void Canvas::FillRect(const PixelRect& rect, Colour colour) {
    Fill(rect.left, rect.top, rect.right, rect.bottom, colour);
}

void Canvas::FrameRect(const PixelRect& rect, Colour colour) {
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    if (right <= left || bottom <= top)
        return;
    Fill(left, top, right, top + 1, colour);
    Fill(left, bottom - 1, right, bottom, colour);
    Fill(left, top, left + 1, bottom, colour);
    Fill(right - 1, top, right, bottom, colour);
}

void Canvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

// Bresenham's choice in closed form: step t along the longer axis moves the shorter one by
// t * minor / major rounded half up. The closed form lets the loop start and stop at the
// raster's edges instead of walking a line that lies mostly outside.
void Canvas::LineTo(int x, int y) {
    const int64_t dx = int64_t{x} - penX_, dy = int64_t{y} - penY_;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const uint64_t major = static_cast<uint64_t>(std::llabs(xMajor ? dx : dy));
    const uint64_t minor = static_cast<uint64_t>(std::llabs(xMajor ? dy : dx));
    const int64_t majorStart = xMajor ? penX_ : penY_;
    const int64_t minorStart = xMajor ? penY_ : penX_;
    const int64_t majorDir = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorDir = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorSize = xMajor ? raster_.width : raster_.height;
    penX_ = x;
    penY_ = y;

    // Steps 0..major-1 (the end point is left out) whose major coordinate is inside.
    int64_t first = majorDir > 0 ? -majorStart : majorStart - (majorSize - 1);
    int64_t last = majorDir > 0 ? majorSize - 1 - majorStart : majorStart;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, static_cast<int64_t>(major) - 1);
    for (int64_t t = first; t <= last; ++t) {
        // floor((2 t minor + major) / (2 major)) without the factor 2, which could overflow:
        // t * minor + major / 2 < major^2 < 2^64.
        const uint64_t shift = (static_cast<uint64_t>(t) * minor + major / 2) / major;
        const int64_t along = majorStart + majorDir * t;
        const int64_t across = minorStart + minorDir * static_cast<int64_t>(shift);
        if (xMajor)
            Put(along, across, pen_);
        else
            Put(across, along, pen_);
    }
}

}  // namespace huecast
