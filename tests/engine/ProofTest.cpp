// The proof: what prints well comes back as it was, what the printer cannot reach is counted and,
// with the warning, painted grey.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <random>

#include "engine/Proof.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using namespace huecast::test;

// The printer profile's path is fixed once for the whole file; each test reads its bytes again
// with ReadBytes.
const std::filesystem::path kPrinter = PrinterProfile();

// Builds a raster one row high with one pixel per entry, copying each entry's three bytes in the
// order given, which callers write as blue, green, red.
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
    // An empty source profile is the same case the Little CMS comparison below matches with Little
    // CMS's built-in sRGB; intent 1 is relative colorimetric.
    const ProofResult grey = ProofPicture(printer, {}, 1, kDefaultGamutWarning, greys);
    EXPECT_EQ(grey.outOfGamut, 0);
    // Neutral greys sit inside the printer's gamut, so none is counted, and the round trip may
    // move each byte by at most 6 codes.
    EXPECT_LT(grey.meanDeltaE, 1.5);
    for (size_t i = 0; i < greys.bytes.size(); ++i)
        EXPECT_LE(std::abs(grey.picture.bytes[i] - greys.bytes[i]), 6) << i;

    // Only the blue lies outside the gamut; the mid grey stays inside, so the count is exactly 1
    // and only pixel 0 is checked for paint.
    const Raster blue = Picture({{255, 0, 0}, {128, 128, 128}});  // BGR: a full sRGB blue, a grey
    const ProofResult warned = ProofPicture(printer, {}, 1, kDefaultGamutWarning, blue);
    EXPECT_EQ(warned.outOfGamut, 1);
    EXPECT_EQ(warned.picture.row(0)[0], kGamutWarningGrey);
    EXPECT_EQ(warned.picture.row(0)[1], kGamutWarningGrey);
    EXPECT_EQ(warned.picture.row(0)[2], kGamutWarningGrey);
    // With no warning the pixel keeps its colour, yet counting still uses kDefaultGamutWarning as
    // the limit.
    const ProofResult plain = ProofPicture(printer, {}, 1, std::nullopt, blue);
    EXPECT_EQ(plain.outOfGamut, 1) << "counted at the default limit";
    // In BGR, byte 0 is blue and byte 2 is red, so blue above red shows the pixel was not painted
    // grey.
    EXPECT_GT(plain.picture.row(0)[0], plain.picture.row(0)[2]) << "still blue, not painted";
}

// Every pixel as Little CMS itself takes it the same way: the picture's colours to Lab, through
// the printer's B2A1 and A2B1 and back, to sRGB, no optimisation anywhere. The figures come from
// the same Lab colours, so they agree closely; the screen's bytes within one code.
TEST(Proof, AgreesWithLittleCmsAlongTheWholeWay) {
    const std::vector<uint8_t> printer = ReadBytes(kPrinter);
    Raster picture;
    picture.Reset(97, 61, 0);
    std::mt19937 random(7);
    for (uint8_t& b : picture.bytes)
        b = static_cast<uint8_t>(random());
    for (const int intent : {0, 1}) {
        SCOPED_TRACE(intent);
        const ProofResult proof = ProofPicture(printer, {}, intent, std::nullopt, picture);

        cmsHPROFILE prn = cmsOpenProfileFromMem(printer.data(), printer.size());
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
        // Every step of the chain gets the same intent, no black-point compensation and adaptation
        // 0; cmsFLAGS_NOOPTIMIZE makes Little CMS evaluate the tables themselves rather than a
        // precomputed approximation.
        const auto link = [&](std::vector<cmsHPROFILE> chain, cmsUInt32Number in,
                              cmsUInt32Number out, cmsUInt32Number linkIntent) {
            std::vector<cmsUInt32Number> intents(chain.size(), linkIntent);
            std::vector<cmsBool> bpc(chain.size(), FALSE);
            std::vector<cmsFloat64Number> adaptation(chain.size(), 0);
            return cmsCreateExtendedTransform(
                nullptr, static_cast<cmsUInt32Number>(chain.size()), chain.data(), bpc.data(),
                intents.data(), adaptation.data(), nullptr, 0, in, out, cmsFLAGS_NOOPTIMIZE);
        };
        const auto u = static_cast<cmsUInt32Number>(intent);
        cmsHTRANSFORM intended = link({srgb, lab}, TYPE_BGR_8, TYPE_Lab_DBL, u);
        // The printer appears twice: first as output, taking Lab to device values, then as input,
        // taking them back to Lab.
        cmsHTRANSFORM printed = link({lab, prn, prn, lab}, TYPE_Lab_DBL, TYPE_Lab_DBL, u);
        cmsHTRANSFORM screen =
            link({lab, srgb}, TYPE_Lab_DBL, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC);
        const size_t n = static_cast<size_t>(picture.width) * picture.height;
        std::vector<cmsCIELab> want(n), got(n);
        std::vector<uint8_t> shown(3 * n);
        cmsDoTransform(intended, picture.bytes.data(), want.data(), n);
        cmsDoTransform(printed, want.data(), got.data(), n);
        cmsDoTransform(screen, got.data(), shown.data(), n);
        double sum = 0;
        int64_t outside = 0;
        for (size_t i = 0; i < n; ++i) {
            const double dE = cmsCIE2000DeltaE(&want[i], &got[i], 1, 1, 1);
            sum += dE;
            // The comparison adds 1 only when the difference is strictly above the limit; a
            // difference exactly at the limit is not counted.
            outside += dE > kDefaultGamutWarning;
        }
        int worst = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            worst = std::max(worst, std::abs(shown[i] - proof.picture.bytes[i]));
        EXPECT_LE(worst, 1);
        EXPECT_NEAR(proof.meanDeltaE, sum / static_cast<double>(n), 1e-9);
        EXPECT_EQ(proof.outOfGamut, outside);
        // Without some colours outside the gamut, the equality of counts above would prove
        // nothing.
        EXPECT_GT(outside, 0);
        // Transforms are freed before the profiles they were built from, once per intent.
        for (cmsHTRANSFORM t : {intended, printed, screen})
            cmsDeleteTransform(t);
        for (cmsHPROFILE p : {prn, srgb, lab})
            cmsCloseProfile(p);
    }
}

// Rows proofed with the colours met kept give the bytes and figures of the whole way: a picture
// whose colours repeat along rows, down columns and across slots of the table.
TEST(Proof, RowsThatKeepTheColoursMetGiveWhatTheWholeWayGives) {
    const std::vector<uint8_t> printer = ReadBytes(kPrinter);
    Raster picture;
    picture.Reset(311, 203, 0);
    std::mt19937 random(11);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* p = picture.row(y) + 3 * x;
            // About one pixel in three after the first copies its left neighbour, so runs of one
            // colour occur along rows.
            const bool repeat = x > 0 && random() % 3 == 0;
            for (int c = 0; c < 3; ++c)
                p[c] = repeat ? p[c - 3] : static_cast<uint8_t>(random() % 40 * 6);
        }
    const ProofResult whole = ProofPicture(printer, {}, 0, 3.0, picture);
    const ProofPrinter print(printer, 0, 3.0);
    const ProofSource source({}, 0);
    // One ProofRows serves both passes, so colours it meets in the first pass are still kept when
    // the second begins.
    ProofRows rows(source, print);
    // Convert writes into the raster it is given, so each pass works on its own copy of the
    // picture.
    Raster top = picture, again = picture;
    ProofFigures figures = rows.Convert(top, picture.height);
    EXPECT_EQ(top.bytes, whole.picture.bytes);
    EXPECT_EQ(figures.outOfGamut, whole.outOfGamut);
    EXPECT_NEAR(figures.meanDeltaE(), whole.meanDeltaE, 1e-9);
    EXPECT_GT(figures.outOfGamut, 0);
    figures = rows.Convert(again, picture.height);  // every colour met before
    EXPECT_EQ(again.bytes, whole.picture.bytes);
    EXPECT_NEAR(figures.meanDeltaE(), whole.meanDeltaE, 1e-9);
}

TEST(Proof, ASourceLittleCmsCannotOpenIsRefused) {
    const std::vector<uint8_t> printer = ReadBytes(kPrinter);
    try {
        // Two hundred bytes of 0x41 are not a profile, so the refusal names the picture's profile,
        // not the printer's.
        ProofPicture(printer, std::vector<uint8_t>(200, 0x41), 0, std::nullopt,
                     Picture({{1, 2, 3}}));
        ADD_FAILURE() << "no refusal";
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "the picture's profile: Little CMS cannot open it");
    }
}

}  // namespace
}  // namespace huecast
