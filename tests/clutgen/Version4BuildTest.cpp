// Build Table on an mBA's CLUT: its own grid per input, its precision, the v4 Lab of each node.
#include <gtest/gtest.h>

#include <memory>

#include "clutgen/ClutBases.h"
#include "clutgen/ClutBuilder.h"
#include "color/Pipelines.h"
#include "common/LogSink.h"
#include "common/MessageSink.h"
#include "profile/ProfileFile.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using namespace huecast::test;

std::unique_ptr<ProfileStore> LoadVersion4(const LcmsV4Options& options) {
    TempDir dir;
    WriteLcmsV4Profile(dir / "v4.icc", options);
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    LoadProfile(dir / "v4.icc", *store, log);
    return store;
}

// With the corrections at rest and the formulas' own gamma, every node holds what the formulas
// give for the Lab colour it stands for: the tester reading a node through the CLUT alone gives
// the formulas' bytes, whatever the grid and the precision.
TEST(Version4Build, ANeutralBuildHoldsTheFormulasAtEveryNode) {
    const LcmsV4Options cases[] = {{.grid = {9, 5, 7}, .eightBitClut = false},
                                   {.grid = {3, 6, 2}, .eightBitClut = true}};
    for (const LcmsV4Options& options : cases) {
        SCOPED_TRACE(options.eightBitClut ? "8-bit" : "16-bit");
        auto store = LoadVersion4(options);
        ASSERT_EQ(store->b2a.lutType, LutKind::kBToA);
        GeneratorSettings settings;
        settings.Spingamma = 240;  // the formulas' gamma
        ColorRegisters reg;
        MessageList messages;
        ASSERT_TRUE(BuildB2AClut(reg, *store, settings, DeriveHueTables(settings), messages));
        EXPECT_TRUE(messages.messages.empty());
        const std::array<int, 3> g = options.grid;
        for (int i = 0; i < g[0]; ++i)
            for (int j = 0; j < g[1]; ++j)
                for (int k = 0; k < g[2]; ++k) {
                    ColorRegisters node;
                    node.PCSVal = {100.0 * i / (g[0] - 1), 255.0 * j / (g[1] - 1) - 128,
                                   255.0 * k / (g[2] - 1) - 128};
                    ColorRegisters formulas = node;
                    RunB2A(node, store->b2a, {false, false, true, false});
                    RunB2A(formulas, store->b2a, {false, false, false, false});
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(node.DevRGB[static_cast<size_t>(c)] >> 8,
                                    formulas.DevRGB[static_cast<size_t>(c)] >> 8, 1)
                            << i << " " << j << " " << k << " channel " << c;
                }
    }
}

// The bases that read the tag's input side do not take an mBA yet, and say so; the table stays.
TEST(Version4Build, TheOtherBasesSayTheyDoNotTakeAnMbaYet) {
    auto store = LoadVersion4({});
    const LutClut before = store->b2a.clut;
    GeneratorSettings settings;
    for (const BuildBase base : {BuildBase::kProfile, BuildBase::kDevice}) {
        MessageList messages;
        EXPECT_FALSE(
            BuildB2AClutOnBase(base, {}, *store, settings, DeriveHueTables(settings), messages)
                .has_value());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0],
                  "B2A0 is a lutBtoA (mBA) tag: Build Table does not write its CLUT yet");
    }
    EXPECT_TRUE(store->b2a.clut == before);
}

}  // namespace
}  // namespace huecast
