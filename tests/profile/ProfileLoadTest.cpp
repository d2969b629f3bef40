/*
 * Checks what LoadProfile logs and in what order, and its handling of the tag count, where only
 * the low byte counts and entries past the file are dropped. It also checks that a refused file
 * leaves the previously loaded profile in place, and that intent numbers load and switch between
 * A2B/B2A pairs. Profiles come from the test writer and are read back through real files, so the
 * file-size checks run as they do in use.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "common/Errors.h"
#include "profile/LutCodec.h"
#include "profile/ProfileFile.h"

namespace huecast {
namespace {

using namespace huecast::test;

// Filler for tags whose contents the loader only lists and never decodes.
Bytes SmallBlock(uint8_t fill) {
    return Bytes(12, fill);
}

TEST(LoadProfile, LogsSizeSignaturesBothDecodesAndDone) {
    const std::vector<std::string> names = {"desc", "wtpt", "cprt", "A2B0", "A2B1",
                                            "B2A0", "B2A1", "gamt", "pre0"};
    std::vector<TagBlock> tags;
    for (const auto& name : names) {
        // Only A2B0 and B2A0 get LUT data; the seven other tags are plain 12-byte blocks.
        if (name == "A2B0" || name == "B2A0")
            tags.push_back({name, EncodeLutTag(WithPatternValues(LutTagSpec{}))});
        else
            tags.push_back({name, SmallBlock(7)});
    }
    const Bytes bytes = BuildProfile(tags);
    Loaded loaded = LoadProfileBytes(bytes);

    // The expected log is the size line, each signature in directory order, the decode lines, and
    // then "done".
    std::vector<std::string> expected = {"size = " + std::to_string(bytes.size())};
    expected.insert(expected.end(), names.begin(), names.end());
    // Each decode logs "Process Clut" and then the entry's index, data offset and size as read
    // from the directory.
    auto decodeLines = [&](const std::string& sig, int index) {
        expected.push_back("Process Clut " + sig);
        expected.push_back("index = " + std::to_string(index) + " data @ " +
                           std::to_string(GetBE32(bytes, DirectoryEntry(index) + 4)) +
                           " size = " + std::to_string(GetBE32(bytes, DirectoryEntry(index) + 8)));
    };
    // B2A0 is decoded before A2B0, at its directory index 5; A2B0 is at index 3.
    decodeLines("B2A0", 5);
    decodeLines("A2B0", 3);
    expected.push_back("done");

    EXPECT_EQ(loaded.log.lines, expected);
    EXPECT_TRUE(loaded.log.shown);
    EXPECT_EQ(loaded.store->buffer.ProfileSize, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(loaded.store->buffer.TagCount, 9);
    EXPECT_EQ(loaded.store->a2b.lutType, LutKind::kLut16);
    EXPECT_EQ(loaded.store->b2a.lutType, LutKind::kLut16);
}

TEST(LoadProfile, ClearsTheLogFirst) {
    TempDir dir;
    WriteBytes(dir / "p.icm", BuildLutProfile({}, {}));
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    log.lines = {"Memo1"};
    LoadProfile(dir / "p.icm", *store, log);
    // The stale first line is gone; the load's own size line now comes first.
    EXPECT_EQ(log.lines.front(), "size = " + std::to_string(store->buffer.ProfileSize));
}

TEST(LoadProfile, TakesOnlyTheLowByteOfTheTagCount) {
    Bytes bytes = BuildProfile({{"desc", SmallBlock(1)},
                                {"wtpt", SmallBlock(2)},
                                {"cprt", SmallBlock(3)},
                                {"A2B0", SmallBlock(4)}});
    // 259 is 0x00000103, whose low byte is 3, so only desc, wtpt and cprt are listed, and the A2B0
    // entry at index 3 is never reached.
    PutBE32(bytes, 128, 259);  // 00 00 01 03
    Loaded loaded = LoadProfileBytes(bytes);
    EXPECT_EQ(loaded.store->buffer.TagCount, 3);
    EXPECT_EQ(std::vector<std::string>(loaded.log.lines.begin() + 1, loaded.log.lines.begin() + 4),
              (std::vector<std::string>{"desc", "wtpt", "cprt"}));
    EXPECT_EQ(loaded.log.lines[4], "Process Clut B2A0");
}

TEST(LoadProfile, ZeroTagsFindsNothing) {
    Bytes bytes = BuildLutProfile({}, {});
    // With a zero count both lookups log "not found", and the records stay empty with kind kNone
    // and zero entries.
    PutBE32(bytes, 128, 0);
    Loaded loaded = LoadProfileBytes(bytes);
    EXPECT_EQ(loaded.log.lines, (std::vector<std::string>{
                                    "size = " + std::to_string(bytes.size()), "Process Clut B2A0",
                                    "B2A0 not found in the tag directory", "Process Clut A2B0",
                                    "A2B0 not found in the tag directory", "done"}));
    EXPECT_EQ(loaded.store->a2b.lutType, LutKind::kNone);
    EXPECT_EQ(loaded.store->b2a.inEntries, 0);
}

TEST(LoadProfile, DropsDirectoryEntriesThatRunPastTheFile) {
    struct Case {
        int claimed;
        size_t size;
        int kept;
    };
    // The count's low byte is byte 131, and entries start at 132. A 140-byte file holds no full
    // 12-byte entry, so 0 of 5 are kept; 155 bytes hold one entry and 11 bytes more; 156 bytes
    // keep 2 of 255.
    for (const Case& c : {Case{5, 140, 0}, Case{2, 132 + 12 + 11, 1}, Case{255, 132 + 24, 2}}) {
        Bytes bytes(c.size, 0);
        bytes[131] = static_cast<uint8_t>(c.claimed);
        // Only entries whose four signature bytes lie inside the file get a name.
        for (size_t i = 132; i + 4 <= bytes.size(); i += 12)
            std::copy_n("wtpt", 4, bytes.begin() + i);
        Loaded loaded = LoadProfileBytes(bytes);
        EXPECT_EQ(loaded.store->buffer.TagCount, c.kept) << c.size;
        EXPECT_EQ(loaded.log.lines.at(1),
                  "tag directory: " + std::to_string(c.claimed - c.kept) + " of " +
                      std::to_string(c.claimed) +
                      " entries lie past the end of the file and were dropped");
    }
}

// A refused file leaves the profile the user had.
struct RefusalFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<ProfileStore> store = std::make_unique<ProfileStore>();
    LineLog log;
    Bytes first = BuildLutProfile({}, LutTagSpec{.type = "mft1"});

    // Every test starts with first loaded: A2B0 as 16-bit, and B2A0 as 8-bit with 256 input
    // entries.
    void SetUp() override {
        WriteBytes(dir / "first.icm", first);
        LoadProfile(dir / "first.icm", *store, log);
    }
    void ExpectFirstProfileKept() {
        EXPECT_EQ(store->buffer.bytes, first);
        EXPECT_EQ(store->buffer.ProfileSize, static_cast<int32_t>(first.size()));
        EXPECT_EQ(store->buffer.TagCount, 2);
        EXPECT_EQ(store->a2b.lutType, LutKind::kLut16);
        EXPECT_EQ(store->b2a.lutType, LutKind::kLut8);
        EXPECT_EQ(store->b2a.inEntries, 256);
    }
};

TEST_F(RefusalFixture, FileTooShortForATagCount) {
    // At 131 bytes the file is one byte short of the tag count, so only the size line is logged
    // before the refusal.
    WriteBytes(dir / "short.icm", Bytes(131, 9));
    try {
        LoadProfile(dir / "short.icm", *store, log);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("is too short for a profile: 131 bytes"),
                  std::string::npos);
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"size = 131"});
    ExpectFirstProfileKept();
}

// A file over kMaxProfileBytes is refused before even the size line, so the log is unchanged.
TEST_F(RefusalFixture, FileLargerThanTheLimitIsRefusedBeforeAnythingChanges) {
    const auto big = dir / "big.icm";
    WriteBytes(big, {});
    std::filesystem::resize_file(big, kMaxProfileBytes + 1);  // sparse: costs no disk
    const auto linesBefore = log.lines;
    EXPECT_THROW(LoadProfile(big, *store, log), FormatError);
    EXPECT_EQ(log.lines, linesBefore);
    ExpectFirstProfileKept();
}

// A missing path throws IoError with "File not found", and so does a directory path; neither logs
// anything.
TEST_F(RefusalFixture, MissingFileAndDirectory) {
    const auto linesBefore = log.lines;
    try {
        LoadProfile(dir / "missing.icm", *store, log);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_THROW(LoadProfile(dir.path(), *store, log), IoError);
    EXPECT_EQ(log.lines, linesBefore);
    ExpectFirstProfileKept();
}

// The shorter second profile replaces both the bytes and the size, so nothing of the first profile
// remains past its end.
TEST_F(RefusalFixture, ShorterSecondProfileReplacesTheSize) {
    Bytes second = BuildLutProfile(LutTagSpec{.gridPoints = 0}, LutTagSpec{.gridPoints = 0});
    ASSERT_LT(second.size(), first.size());
    WriteBytes(dir / "second.icm", second);
    LoadProfile(dir / "second.icm", *store, log);
    EXPECT_EQ(store->buffer.ProfileSize, static_cast<int32_t>(second.size()));
    EXPECT_EQ(store->buffer.bytes, second);
}

}  // namespace
}  // namespace huecast

namespace huecast {
namespace {

using namespace huecast::test;

// The records come from the chosen pair; switching pairs first writes the records' edits into
// the profile, so an edit of one pair is still there when the user comes back to it.
TEST(IntentPair, LoadsTheChosenPairAndKeepsEditsAcrossASwitch) {
    // Intent 0 is a 16-bit pair with 2 grid points, and intent 1 is an 8-bit pair with 3 grid
    // points, so the loaded records show which pair was read.
    const Bytes perceptual = EncodeLutTag(WithPatternValues({.gridPoints = 2}));
    const Bytes colorimetric = EncodeLutTag(WithPatternValues({.type = "mft1", .gridPoints = 3}));
    const Bytes bytes = BuildProfile({{"A2B0", perceptual},
                                      {"B2A0", perceptual},
                                      {"A2B1", colorimetric},
                                      {"B2A1", colorimetric}});
    TempDir dir;
    WriteBytes(dir / "p.icm", bytes);
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    // The trailing argument picks intent 1, so A2B1 and B2A1 are decoded.
    LoadProfile(dir / "p.icm", *store, log, 1);
    EXPECT_EQ(store->intent, 1);
    EXPECT_EQ(store->b2a.lutType, LutKind::kLut8);
    EXPECT_EQ(store->a2b.gridPoints, 3);
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Process Clut B2A1"), log.lines.end());

    store->b2a.outTable[0][5] = 99;  // an edit of B2A1
    SwitchIntent(*store, 0, log);
    EXPECT_EQ(store->b2a.lutType, LutKind::kLut16);
    EXPECT_EQ(store->b2a.gridPoints, 2);
    // A switch ends its log with the decode's index line, not with "done".
    EXPECT_EQ(log.lines.back().rfind("index = ", 0), 0u);
    SwitchIntent(*store, 1, log);
    EXPECT_EQ(store->b2a.outTable[0][5], 99) << "the edit of B2A1 was kept";

    // A pair the profile lacks leaves empty records, with the reason in the log.
    SwitchIntent(*store, 2, log);
    // Both records report not decoded once the intent-2 tags cannot be found.
    EXPECT_FALSE(store->a2b.Decoded());
    EXPECT_FALSE(store->b2a.Decoded());
    // A2B2's lookup is logged last, so a switch handles the B2A tag before the A2B tag.
    EXPECT_EQ(log.lines.back(), "A2B2 not found in the tag directory");
}

}  // namespace
}  // namespace huecast
