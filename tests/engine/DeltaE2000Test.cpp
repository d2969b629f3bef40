// The proof's own CIEDE2000 against the published worked pairs and against Little CMS.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <random>

#include "engine/DeltaE2000.h"

namespace huecast {
namespace {

TEST(DeltaE2000, GivesThePublishedDifferences) {
    // Sharma, Wu and Dalal's test pairs, among them the hue-mean and neutral cases.
    struct Pair {
        Lab x, y;
        double dE;
    };
    const Pair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, -1, 2}, {50, 0, 0}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{50, 0, 0}, {50, 0, 0}, 0},
    };
    for (const Pair& p : pairs)
        EXPECT_NEAR(DeltaE2000(p.x, p.y), p.dE, 5e-5) << p.x[0] << " " << p.x[1] << " " << p.x[2];
}

TEST(DeltaE2000, AgreesWithLittleCms) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> lightness(0, 100), chroma(-128, 127), near(-3, 3);
    for (int i = 0; i < 200000; ++i) {
        const Lab x{lightness(random), chroma(random), chroma(random)};
        // Half the pairs far apart, half close, as a proof's are.
        const Lab y = i % 2 ? Lab{lightness(random), chroma(random), chroma(random)}
                            : Lab{x[0] + near(random), x[1] + near(random), x[2] + near(random)};
        const cmsCIELab a{x[0], x[1], x[2]}, b{y[0], y[1], y[2]};
        ASSERT_NEAR(DeltaE2000(x, y), cmsCIE2000DeltaE(&a, &b, 1, 1, 1), 1e-9) << i;
    }
}

}  // namespace
}  // namespace huecast
