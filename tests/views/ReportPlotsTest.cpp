// The report's pictures at the pixels that say what they show.
#include "views/ReportPlots.h"

#include <gtest/gtest.h>

#include <limits>

namespace huecast {
namespace {

TEST(ReportPlots, HistogramBins) {
    struct Case {
        double deltaE;
        int bin;
    };
    // Bins are 0.25 wide and there are 40 of them: 9.75 starts bin 39 and anything larger stays
    // there, while negative and NaN values fall into bin 0.
    const Case cases[] = {{0, 0},      {0.2499, 0},  {0.25, 1},
                          {1.0, 4},    {9.7499, 38}, {9.75, 39},
                          {120.0, 39}, {-1.0, 0},    {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HistogramBin(c.deltaE), c.bin) << c.deltaE;
}

TEST(ReportPlots, HistogramShowsBeforeLeftAndAfterRightOfEachBin) {
    // Two colours at 0.1 before; after, one at 0.1 and one at 0.3.
    const Raster r = DrawDeltaHistogram({0.1, 0.1}, {0.1, 0.3});
    ASSERT_EQ(r.width, kPlotWidth);
    ASSERT_EQ(r.height, kPlotHeight);
    const int bottom = kPlotHeight - 1;
    // Each bin takes 8 columns, before in the left four and after in the right four, and bars are
    // scaled to the tallest count, here 2.
    EXPECT_EQ(PixelAt(r, 0, 0), kBeforeColour) << "two before: the full height";
    EXPECT_EQ(PixelAt(r, 4, bottom), kAfterColour);
    EXPECT_EQ(PixelAt(r, 4, 0), (Colour{255, 255, 255})) << "one after: half the height";
    EXPECT_EQ(PixelAt(r, 4, kPlotHeight / 2 + 1), kAfterColour);
    EXPECT_EQ(PixelAt(r, 8, bottom), (Colour{255, 255, 255})) << "bin 1 has nothing before";
    // 0.3 lands in bin 1, drawn from column 8, so its after bar starts at 12; bin 2's after bar at
    // column 20 is empty.
    EXPECT_EQ(PixelAt(r, 12, bottom), kAfterColour);
    EXPECT_EQ(PixelAt(r, 20, bottom), (Colour{255, 255, 255}));
}

TEST(ReportPlots, NeutralRampAgainstLightness) {
    const std::vector<std::array<double, 3>> before = {{0, 0, 0}, {100, 0, 0}};
    const std::vector<std::array<double, 3>> after = {{0, 5, -9}, {100, 5, -9}};
    // With range 5, row 0 stands for +5 and the bottom row for -5; values beyond are clamped to
    // the edge rows.
    const Raster r = DrawNeutralRamp(before, after, 5);
    const int zero = 80;  // (5 / 10) * 159, rounded
    EXPECT_EQ(PixelAt(r, 150, zero), kBeforeB)
        << "the neutral curves lie on the zero line, b* drawn last";
    EXPECT_EQ(PixelAt(r, 150, 0), kAfterA) << "a* = +5 at the top";
    EXPECT_EQ(PixelAt(r, kPlotWidth - 1, kPlotHeight - 1), kAfterB)
        << "b* = -9 clamped to the bottom";
    EXPECT_EQ(PixelAt(r, 150, 40), (Colour{255, 255, 255}));

    // Scaled to the data, -9 is no longer cut off: the range grows to 10.
    EXPECT_EQ(NeutralPlotRange(before, after), 10);
    const Raster scaled = DrawNeutralRamp(before, after, NeutralPlotRange(before, after));
    EXPECT_EQ(PixelAt(scaled, 150, 151), kAfterB) << "b* = -9: (19 / 20) * 159, rounded";
    // -9 no longer reaches the bottom row, so that corner stays white.
    EXPECT_EQ(PixelAt(scaled, kPlotWidth - 1, kPlotHeight - 1), (Colour{255, 255, 255}));
}

TEST(ReportPlots, NeutralRangeIsAtLeastFiveAndAMultipleOfFive) {
    // The range is the largest |a*| or |b*| rounded up to a multiple of 5 and at least 5: -12
    // gives 15, and 1e9 stops at 200.
    const std::pair<double, double> cases[] = {{0, 5},     {4.99, 5}, {5, 5},
                                               {5.01, 10}, {-12, 15}, {1e9, 200}};
    for (auto [value, range] : cases)
        EXPECT_EQ(NeutralPlotRange({{50, value, 0}}, {}), range) << value;
}

}  // namespace
}  // namespace huecast
