/*
 * Checks that WipeInLut and WipeOutLut overwrite a record's input or output tables with an
 * identity ramp sized to its kind and entry count. They must write nothing past the count and
 * nothing outside the tables being wiped, and WipeMessage must name the record's kind. RecordOf
 * sets every table entry to 777, so any entry a wipe skipped still reads 777.
 */
#include "profile/LutWipe.h"

#include <gtest/gtest.h>

#include <memory>

namespace huecast {
namespace {

// The clut and matrix markers let the tests confirm that a wipe leaves them alone.
std::unique_ptr<LutRecord> RecordOf(int32_t lutType, int32_t in, int32_t out) {
    auto r = std::make_unique<LutRecord>();
    r->lutType = static_cast<LutKind>(lutType);
    r->inEntries = in;
    r->outEntries = out;
    r->gridPoints = 2;
    for (auto* tables : {&r->inTable, &r->outTable})
        for (auto& table : *tables)
            table.fill(777);
    r->clut[1][1][1][1] = 4242;
    r->matrix[0][1] = 0.5;
    return r;
}

TEST(WipeInLut, WritesTheIdentityOfTheRecordsRange) {
    struct Case {
        int32_t lutType, entries;
        int e;
        uint16_t value;
    };
    // Kind 2 scales entry e to e*65535/(entries-1), rounded: 2048 of 4096 gives 32776, and 200 of
    // 256 gives 200*257 = 51400; with one entry, 0 stays 0. Kinds 0 and 1 write the index itself.
    const Case cases[] = {
        {2, 4096, 0, 0},      {2, 4096, 2048, 32776}, {2, 4096, 4095, 65535}, {2, 256, 1, 257},
        {2, 256, 200, 51400}, {2, 2, 1, 65535},       {2, 1, 0, 0},           {1, 256, 200, 200},
        {1, 256, 255, 255},   {0, 256, 17, 17},
    };
    for (const auto& c : cases) {
        auto r = RecordOf(c.lutType, c.entries, 5);
        WipeInLut(*r);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(r->inTable[t][c.e], c.value) << c.lutType << " " << c.entries << " " << c.e;
        // The entry just past the count must keep its 777.
        EXPECT_EQ(r->inTable[0][c.entries], 777) << "past the count";
    }
}

TEST(WipeOutLut, ChangesOnlyTheOutputTables) {
    auto r = RecordOf(2, 4096, 256);
    WipeOutLut(*r);
    EXPECT_EQ(r->outTable[2][255], 65535);
    // With 256 output entries, entry 128 is 128*257 = 32896, while entry 256 lies past the count.
    EXPECT_EQ(r->outTable[1][128], 32896);
    EXPECT_EQ(r->outTable[0][256], 777);
    EXPECT_EQ(r->inTable[0][0], 777);
    EXPECT_EQ(r->inTable[2][4095], 777);
    EXPECT_EQ(r->inEntries, 4096);
    EXPECT_EQ(r->outEntries, 256);
    EXPECT_EQ(r->clut[1][1][1][1], 4242);
    EXPECT_EQ(r->matrix[0][1], 0.5);

    // A second wipe yields the same tables as one wipe.
    auto twice = RecordOf(2, 4096, 256);
    WipeOutLut(*twice);
    WipeOutLut(*twice);
    EXPECT_EQ(twice->outTable, r->outTable);
}

// Zero counts leave every table entry as it was; WipeMessage reports "clut type 1" for kinds 0 and
// 1 and "clut type 2" for kind 2.
TEST(WipeLut, EmptyRecordChangesNothingAndSaysClutType1) {
    auto r = RecordOf(0, 0, 0);
    WipeInLut(*r);
    WipeOutLut(*r);
    EXPECT_EQ(r->inTable[0][0], 777);
    EXPECT_EQ(r->outTable[0][0], 777);
    EXPECT_EQ(WipeMessage(*r), "clut type 1");
    EXPECT_EQ(WipeMessage(*RecordOf(1, 256, 256)), "clut type 1");
    EXPECT_EQ(WipeMessage(*RecordOf(2, 256, 256)), "clut type 2");
}

}  // namespace
}  // namespace huecast
