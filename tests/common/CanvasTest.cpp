/*
 * Checks Canvas drawing by painting on small paper-coloured rasters and comparing them as text
 * pictures or raw bytes. Rectangles are half-open, so their right column and bottom row are never
 * painted. Lines leave out their end point and move the pen there, so a chain of LineTo calls
 * paints each joint once. The pen is black until it is set. Clipped drawing must match the same
 * drawing made unclipped on a larger raster and then cut back to the small one.
 */
#include "common/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/TestImages.h"

namespace huecast {
namespace {

// Ink and paper differ in every channel, so a pixel with its channels swapped or only partly
// written shows as '?' instead of passing for either colour.
constexpr Colour kInk{200, 100, 50};
constexpr Colour kPaper{1, 2, 3};

// The raster as rows of '#' (kInk), '.' (kPaper) and '?' (anything else), for readable failures.
std::vector<std::string> Picture(const Raster& raster) {
    std::vector<std::string> rows;
    for (int y = 0; y < raster.height; ++y) {
        std::string row;
        for (int x = 0; x < raster.width; ++x) {
            const Colour c = PixelAt(raster, x, y);
            row += c == kInk ? '#' : c == kPaper ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The raster is zero-filled first and then covered by one half-open rectangle that spans exactly
// width by height, so the picture is all '.' only if FillRect reaches the last column and row.
Raster Paper(int width, int height) {
    Raster raster;
    raster.Reset(width, height, 0);
    Canvas(raster).FillRect({0, 0, width, height}, kPaper);
    return raster;
}

TEST(Canvas, StoresPixelsBlueGreenRed) {
    Raster raster = Paper(2, 1);
    Canvas(raster).FillRect({1, 0, 2, 1}, kInk);
    // Pixel 0 is paper (1, 2, 3) stored as 3, 2, 1, and pixel 1 is ink (200, 100, 50) stored as
    // 50, 100, 200.
    EXPECT_EQ(raster.bytes, (std::vector<uint8_t>{3, 2, 1, 50, 100, 200}));
}

TEST(Canvas, RectanglesLeaveOutTheirRightColumnAndBottomRow) {
    Raster filled = Paper(6, 5);
    // {1, 1, 4, 3} paints columns 1 to 3 and rows 1 to 2, a block three pixels wide and two high.
    Canvas(filled).FillRect({1, 1, 4, 3}, kInk);
    EXPECT_EQ(Picture(filled),
              (std::vector<std::string>{"......", ".###..", ".###..", "......", "......"}));
    Raster framed = Paper(6, 5);
    // The frame's right edge is drawn at x = 4 and its bottom edge at y = 3, one inside the given
    // 5 and 4.
    Canvas(framed).FrameRect({1, 0, 5, 4}, kInk);
    EXPECT_EQ(Picture(framed),
              (std::vector<std::string>{".####.", ".#..#.", ".#..#.", ".####.", "......"}));
    Raster empty = Paper(3, 3);
    Canvas canvas(empty);
    // A rectangle whose right lies left of its left, or one of zero width, paints nothing.
    canvas.FillRect({2, 1, 1, 2}, kInk);
    canvas.FrameRect({1, 1, 1, 3}, kInk);
    EXPECT_EQ(Picture(empty), Picture(Paper(3, 3)));
}

TEST(Canvas, LineToLeavesOutTheEndPointAndMovesThePen) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> points;  // MoveTo the first, LineTo the rest
        std::vector<std::string> picture;
    };
    // In the shallow case y = x / 4, so at x = 2 the value is 0.5, which rounds up to row 1: x 0
    // and 1 land on row 0, x 2 and 3 on row 1, and x 4 is the omitted end. In the chain, the first
    // line leaves out (2, 0) and the second starts there, so that pixel is painted once.
    const Case cases[] = {
        {"horizontal", {{0, 1}, {4, 1}}, {".....", "####.", "....."}},
        {"leftwards", {{4, 1}, {0, 1}}, {".....", ".####", "....."}},
        {"diagonal", {{0, 0}, {3, 3}}, {"#....", ".#...", "..#..", "....."}},
        {"shallow, halves rounded up", {{0, 0}, {4, 1}}, {"##...", "..##."}},
        {"steep", {{1, 0}, {2, 4}}, {".#...", ".#...", "..#..", "..#..", "....."}},
        {"same point", {{2, 1}, {2, 1}}, {".....", ".....", "....."}},
        {"a chain touches each joint once", {{0, 2}, {2, 0}, {4, 2}}, {"..#..", ".#.#.", "#...."}},
    };
    for (const auto& c : cases) {
        Raster raster =
            Paper(static_cast<int>(c.picture[0].size()), static_cast<int>(c.picture.size()));
        Canvas canvas(raster);
        canvas.SetPenColour(kInk);
        canvas.MoveTo(c.points[0].first, c.points[0].second);
        // Each LineTo starts where the previous one ended, because LineTo leaves the pen at its
        // end point.
        for (size_t p = 1; p < c.points.size(); ++p)
            canvas.LineTo(c.points[p].first, c.points[p].second);
        EXPECT_EQ(Picture(raster), c.picture) << c.name;
    }
}

TEST(Canvas, PenIsBlackUntilSet) {
    Raster raster = Paper(3, 1);
    Canvas canvas(raster);
    // The pen also starts at (0, 0): the line paints x = 0 and 1 and leaves out its end at x = 2.
    canvas.LineTo(2, 0);
    EXPECT_EQ(PixelAt(raster, 0, 0), kBlack);
    EXPECT_EQ(PixelAt(raster, 1, 0), kBlack);
    EXPECT_EQ(PixelAt(raster, 2, 0), kPaper);
}

// Drawing that reaches past the edges keeps exactly the pixels that the same drawing, moved
// into the middle of a larger raster, puts where the small raster lies.
TEST(Canvas, ClippingKeepsThePixelsInsideUnchanged) {
    using Draw = std::function<void(Canvas&, int shift)>;
    // Both end points are offset by the same shift, so one drawing can be placed at the small
    // raster's origin or well inside the large one.
    const auto line = [](int x0, int y0, int x1, int y1) -> Draw {
        return [=](Canvas& c, int s) {
            c.SetPenColour(kInk);
            c.MoveTo(x0 + s, y0 + s);
            c.LineTo(x1 + s, y1 + s);
        };
    };
    const struct {
        const char* name;
        Draw draw;
    } cases[] = {
        {"shallow line across", line(-9, -2, 14, 6)},
        {"steep line across", line(-3, -12, 8, 15)},
        {"line leaving right", line(2, 3, 20, 1)},
        {"line entering from below", line(7, 13, 1, -4)},
        {"line wholly outside", line(-9, -1, -1, -9)},
        {"fill over the corner",
         [](Canvas& c, int s) {
             c.FillRect({-4 + s, -3 + s, 3 + s, 2 + s}, kInk);
         }},
        {"frame around everything",
         [](Canvas& c, int s) {
             c.FrameRect({-1 + s, -1 + s, 11 + s, 9 + s}, kInk);
         }},
        {"frame cut on two sides",
         [](Canvas& c, int s) {
             c.FrameRect({4 + s, -5 + s, 15 + s, 5 + s}, kInk);
         }},
    };
    // A shift of 20 in a 50 by 48 raster is enough for every case, so nothing is clipped on the
    // large raster.
    constexpr int kWidth = 10, kHeight = 8, kShift = 20;
    for (const auto& c : cases) {
        Raster small = Paper(kWidth, kHeight);
        Canvas smallCanvas(small);
        c.draw(smallCanvas, 0);
        Raster large = Paper(kWidth + 2 * kShift, kHeight + 2 * kShift);
        Canvas largeCanvas(large);
        c.draw(largeCanvas, kShift);
        // The window is rebuilt one pixel at a time with 1 by 1 rectangles, so it can be compared
        // through Picture.
        Raster window = Paper(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Colour p = PixelAt(large, x + kShift, y + kShift);
                Canvas(window).FillRect({x, y, x + 1, y + 1}, p);
            }
        EXPECT_EQ(Picture(small), Picture(window)) << c.name;
        // Drawing past the edges must leave the small raster's buffer at exactly width times
        // height times three bytes.
        EXPECT_EQ(small.bytes.size(), size_t{kWidth * kHeight * 3});
    }
}

TEST(Canvas, ExtremeCoordinatesDrawOnlyWhatCrossesTheRaster) {
    Raster raster = Paper(8, 4);
    Canvas canvas(raster);
    canvas.SetPenColour(kInk);
    // The exact line is at y = 1.5000000003 here, so every column rounds to row 2.
    canvas.MoveTo(INT_MIN, 0);
    canvas.LineTo(INT_MAX, 3);
    EXPECT_EQ(Picture(raster),
              (std::vector<std::string>{"........", "........", "########", "........"}));

    Raster diagonal = Paper(4, 4);
    Canvas diagonalCanvas(diagonal);
    diagonalCanvas.SetPenColour(kInk);
    diagonalCanvas.MoveTo(INT_MAX, INT_MAX);
    // The end lies far off the raster and is never reached, so all four diagonal pixels from (0,
    // 0) to (3, 3) are painted.
    diagonalCanvas.LineTo(INT_MIN + 1, INT_MIN + 1);
    // This fill ends at INT_MIN + 1, and every edge of the frame lies outside the 4 by 4 raster,
    // so neither one adds a pixel.
    diagonalCanvas.FillRect({INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX}, kInk);
    diagonalCanvas.FrameRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kInk);
    EXPECT_EQ(Picture(diagonal), (std::vector<std::string>{"#...", ".#..", "..#.", "...#"}));

    // A default Raster has no pixels, and drawing on it must leave its buffer empty.
    Raster none;
    Canvas empty(none);
    empty.FillRect({0, 0, 5, 5}, kInk);
    empty.LineTo(5, 5);
    EXPECT_TRUE(none.bytes.empty());
}

}  // namespace
}  // namespace huecast
