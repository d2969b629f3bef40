// The proof: what prints well comes back as it was, what the printer cannot reach is counted and,
// with the warning, painted grey.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Proof.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using namespace huecast::test;

const std::filesystem::path kPrinter = PrinterProfile();

Raster Picture(const std::vector<std::array<uint8_t, 3>>& bgr) {
    Raster r;
    r.Reset(static_cast<int>(bgr.size()), 1, 0);
    for (size_t i = 0; i < bgr.size(); ++i)
        for (int c = 0; c < 3; ++c)
            r.bytes[3 * i + static_cast<size_t>(c)] = bgr[i][static_cast<size_t>(c)];
    return r;
}

TEST(Proof, GreysPrintAsTheyAreAndAFullBlueIsOutOfGamut) {
    const std::vector<uint8_t> printer = ReadBytes(kPrinter);
    const Raster greys = Picture({{60, 60, 60}, {110, 110, 110}, {160, 160, 160}, {210, 210, 210}});
    const ProofResult grey = ProofPicture(printer, {}, 1, kDefaultGamutWarning, greys);
    EXPECT_EQ(grey.outOfGamut, 0);
    EXPECT_LT(grey.meanDeltaE, 1.5);
    for (size_t i = 0; i < greys.bytes.size(); ++i)
        EXPECT_LE(std::abs(grey.picture.bytes[i] - greys.bytes[i]), 6) << i;

    const Raster blue = Picture({{255, 0, 0}, {128, 128, 128}});  // BGR: a full sRGB blue, a grey
    const ProofResult warned = ProofPicture(printer, {}, 1, kDefaultGamutWarning, blue);
    EXPECT_EQ(warned.outOfGamut, 1);
    EXPECT_EQ(warned.picture.row(0)[0], kGamutWarningGrey);
    EXPECT_EQ(warned.picture.row(0)[1], kGamutWarningGrey);
    EXPECT_EQ(warned.picture.row(0)[2], kGamutWarningGrey);
    const ProofResult plain = ProofPicture(printer, {}, 1, std::nullopt, blue);
    EXPECT_EQ(plain.outOfGamut, 1) << "counted at the default limit";
    EXPECT_GT(plain.picture.row(0)[0], plain.picture.row(0)[2]) << "still blue, not painted";
}

TEST(Proof, ASourceLittleCmsCannotOpenIsRefused) {
    const std::vector<uint8_t> printer = ReadBytes(kPrinter);
    try {
        ProofPicture(printer, std::vector<uint8_t>(200, 0x41), 0, std::nullopt,
                     Picture({{1, 2, 3}}));
        ADD_FAILURE() << "no refusal";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "the picture's profile: Little CMS cannot open it");
    }
}

}  // namespace
}  // namespace huecast
