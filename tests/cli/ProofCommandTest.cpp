// huecast-cli proof on a real printer profile.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <QColorSpace>
#include <QImage>

#include "CliRunner.h"
#include "imagefile/EmbeddedProfile.h"
#include "imagefile/QtImageDecoder.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

#include <cstring>

namespace huecast {
namespace {

using namespace huecast::test;

// Resolved once and used as PROFILE in each proof run.
const std::string kPrinter = PrinterProfile().string();

// Checks the summary that proof writes to stderr, the size of the proof, and the grey paint that
// --gamut-warning adds.
TEST(CliProof, WritesThePrintAndSaysHowMuchIsOutOfGamut) {
    TempDir dir;
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 30, PatternRgb(40, 30)));
    const std::string photo = (dir / "photo.bmp").string(), out = (dir / "proof.png").string();
    const CliRun plain = RunCli(dir, {"proof", kPrinter, photo, out});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // rfind with position 0 tests only for a match at the start, so stderr must begin with "proof:
    // ".
    EXPECT_EQ(plain.err.rfind("proof: ", 0), 0u) << plain.err;
    // 120000 is the fitted picture's area rather than the 40 × 30 source: the proof is 400 wide
    // (checked below), so with the same aspect ratio it is 300 high, and 400 × 300 = 120000.
    EXPECT_NE(plain.err.find(" of 120000 pixels ("), std::string::npos) << plain.err;
    const Raster shown = DecodeWithQImage(out, "png");
    EXPECT_EQ(shown.width, 400);

    // This run writes over the same out.png, now with a threshold of 3 and intent 1.
    const CliRun warned =
        RunCli(dir, {"proof", kPrinter, photo, out, "--gamut-warning", "3", "--intent", "1"});
    ASSERT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("by more than 3 CIEDE2000"), std::string::npos) << warned.err;
    const Raster painted = DecodeWithQImage(out, "png");
    int grey = 0;
    // The loop counts pixels that are exactly 128, 128, 128. The bound i + 2 < size keeps each
    // triple inside the buffer. At least one such pixel must appear once the warning is on.
    for (size_t i = 0; i + 2 < painted.bytes.size(); i += 3)
        grey +=
            painted.bytes[i] == 128 && painted.bytes[i + 1] == 128 && painted.bytes[i + 2] == 128;
    EXPECT_GT(grey, 0);
}

// An RGB profile with primaries much wider than sRGB's, written by Little CMS.
Bytes WideRgbProfile() {
    // The D65 white point, with each primary given Y = 1.
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}};
    // One gamma 2.2 curve serves all three channels. It is freed once, after the profile is
    // closed.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only sets size. The second call writes that many bytes
    // into the buffer.
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(gamma);
    return bytes;
}

// A JPEG with `icc` in one APP2 "ICC_PROFILE" segment after its start marker.
Bytes WithIccSegment(Bytes jpeg, const Bytes& icc) {
    // The segment begins with the APP2 marker FF E2 and two length bytes, which are filled in once
    // the size is known.
    Bytes segment = {0xFF, 0xE2, 0, 0};
    // Constructing the string with length 12 keeps the trailing NUL, so the identifier takes 12
    // bytes.
    for (const char c : std::string("ICC_PROFILE", 12))  // with its NUL
        segment.push_back(static_cast<uint8_t>(c));
    // Chunk 1 of 1: the whole profile goes in this single segment.
    segment.push_back(1);
    segment.push_back(1);
    segment.insert(segment.end(), icc.begin(), icc.end());
    // The length counts every byte after the marker, including the two length bytes. For example,
    // a 200-byte profile gives 4 + 12 + 2 + 200 = 218 bytes in the segment and a length of 216.
    const size_t length = segment.size() - 2;
    segment[2] = static_cast<uint8_t>(length >> 8);
    segment[3] = static_cast<uint8_t>(length & 0xFF);
    // Offset 2 is just past the JPEG's FF D8 start marker.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// Without --source the picture means what the profile it carries says: the proof is the one
// --source with that profile gives, and differs from sRGB's. A profile that cannot be used is
// named in a warning and sRGB is used.
TEST(CliProof, ThePicturesOwnProfileSaysWhatItsColoursMean) {
    TempDir dir;
    const Bytes wide = WideRgbProfile();
    WriteBytes(dir / "wide.icc", wide);
    const Bytes rgb = PatternRgb(24, 16);
    const Bytes jpeg = EncodeJpeg(24, 16, rgb, JpegColour::kRgb, 95);
    WriteBytes(dir / "plain.jpg", jpeg);
    WriteBytes(dir / "wide.jpg", WithIccSegment(jpeg, wide));
    // The 200 repeated bytes are a profile that Little CMS cannot open, as the expected warning
    // below states.
    WriteBytes(dir / "broken.jpg", WithIccSegment(jpeg, Bytes(200, 0x41)));
    // The PNGs come from the same rows as the JPEG. wide.png differs from plain.png only by the
    // colour space attached before the second save.
    QImage png(24, 16, QImage::Format_RGB888);
    for (int y = 0; y < 16; ++y)
        std::memcpy(png.scanLine(y), rgb.data() + 3 * 24 * y, 3 * 24);
    png.save(QString::fromStdString((dir / "plain.png").string()), "PNG");
    png.setColorSpace(QColorSpace::fromIccProfile(QByteArray(
        reinterpret_cast<const char*>(wide.data()), static_cast<qsizetype>(wide.size()))));
    png.save(QString::fromStdString((dir / "wide.png").string()), "PNG");
    // The JPEG reader must give back exactly the profile bytes that were embedded.
    EXPECT_EQ(JpegEmbeddedProfile(ReadBytes(dir / "wide.jpg")), wide);
    WriteBytes(dir / "plain.tif", BuildTiff(true, {RgbDirectory(24, 16, rgb, 5, 3)}));
    TiffDirectory withProfile = RgbDirectory(24, 16, rgb, 5, 3);
    // Tag 34675 is TIFF's ICC profile tag, with field type 7 (UNDEFINED). Each profile byte is
    // widened to one uint32_t value.
    withProfile.fields.push_back({34675, 7, std::vector<uint32_t>(wide.begin(), wide.end())});
    WriteBytes(dir / "wide.tif", BuildTiff(false, {withProfile}));
    EXPECT_EQ(ReadEmbeddedProfile(dir / "wide.tif"), wide);

    // Every call writes out.png, so the file is decoded at once and returned together with stderr.
    const auto proof = [&](const std::string& image, std::vector<std::string> extra) {
        std::vector<std::string> args = {"proof", kPrinter, (dir / image).string(),
                                         (dir / "out.png").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun run = RunCli(dir, args);
        EXPECT_EQ(run.status, 0) << run.err;
        return std::pair{DecodeWithQImage(dir / "out.png", "png"), run.err};
    };
    // For each container, the embedded profile must act as --source with the same profile would,
    // and must give a different result from the sRGB default.
    for (const char* kind : {"png", "jpg", "tif"}) {
        SCOPED_TRACE(kind);
        const auto [own, ownErr] = proof(std::string("wide.") + kind, {});
        const auto [given, givenErr] =
            proof(std::string("plain.") + kind, {"--source", (dir / "wide.icc").string()});
        const auto [srgb, srgbErr] = proof(std::string("plain.") + kind, {});
        EXPECT_EQ(own, given);
        EXPECT_NE(own, srgb);
    }
    const auto [broken, brokenErr] = proof("broken.jpg", {});
    // Only the first line of stderr is compared, which is the warning itself.
    EXPECT_EQ(brokenErr.substr(0, brokenErr.find('\n')),
              "huecast-cli: " + (dir / "broken.jpg").string() +
                  ": warning: the profile it embeds cannot be used (Little CMS cannot open it); "
                  "sRGB is used");
    // When the embedded profile cannot be used, the result equals that of the untagged JPEG, which
    // means sRGB.
    EXPECT_EQ(broken, proof("plain.jpg", {}).first);
}

// A run that fails on a file exits with 1 and names that file. A usage refusal exits with 2.
// Neither may leave an output behind.
TEST(CliProof, RefusalsNameTheirFile) {
    TempDir dir;
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 4, 3, PatternRgb(4, 3)));
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    WriteBytes(dir / "junk.icc", Bytes(300, 0x41));
    const std::string photo = (dir / "photo.bmp").string(), out = (dir / "o.png").string();
    const std::string srgb = (dir / "srgb.icm").string(), junk = (dir / "junk.icc").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // The .gif case compares only up to "end in ", so the list of accepted extensions that follows
    // it is not pinned down. A --gamut-warning of 0 is refused because the threshold must be above
    // 0.
    const Case cases[] = {
        {{"proof", srgb, photo, out, "--intent", "2"},
         1,
         "huecast-cli: " + srgb + ": no A2B2 tag: the proof needs A2B2 and B2A2\n"},
        {{"proof", kPrinter, photo, out, "--source", junk},
         1,
         "huecast-cli: " + junk + ": the picture's profile: Little CMS cannot open it\n"},
        {{"proof", kPrinter, photo, out, "--gamut-warning", "0"},
         2,
         "huecast-cli: proof: --gamut-warning takes a CIEDE2000 above 0, not '0'"},
        {{"proof", kPrinter, photo, (dir / "o.gif").string()},
         2,
         "huecast-cli: proof: OUT must end in "},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        // o.png is checked after every case, so any failed run that wrote it is caught at once.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace huecast
