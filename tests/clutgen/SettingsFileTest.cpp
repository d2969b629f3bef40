/*
 * Checks the settings file round trip and its reading rules. Distinct gives every field a
 * different value from the default. LoadText writes text to a temporary file and reads it over a
 * copy of a starting set, keeping the messages and any HueCastError text, so a test sees which
 * fields a file changed and which it left. The tests cover the version 3 layout written with CRLF,
 * the older huecast2 and headerless layouts, clamping, keyword matching, number parsing and a
 * missing file.
 */
#include "clutgen/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/Errors.h"
#include "common/SafeFile.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using test::TempDir;

// Values such as gamma -7 and SpinLum 33 show up whenever a load leaves that field alone.
GeneratorSettings Distinct() {
    GeneratorSettings s;
    s.SpinSat = 1000;
    s.Spingamma = -7;
    s.SpinLum = 33;
    s.SpintrimHiA = 1;
    s.SpintrimHiB = -2;
    s.SpintrimLowA = 3;
    s.SpintrimLowB = -4;
    s.hueSat = {0, 10, 20, 30, 40, 1000};
    s.hueShift = {-100, 5, 999, -999, 0, 12345};
    s.hueLum = {11, 22, 33, 44, 55, 66};
    return s;
}

struct Loaded {
    GeneratorSettings settings;
    std::vector<std::string> messages;
    std::string error;  // what() of the failure, or empty
};

// start is taken by value, so each load begins from a fresh copy. Whatever was read before a throw
// stays in loaded.settings.
Loaded LoadText(const std::string& text, GeneratorSettings start = Distinct()) {
    TempDir dir;
    WriteFileReplacing(dir / "s.ini", text);
    Loaded loaded{start, {}, {}};
    MessageList messages;
    try {
        ReadSettingsFile(dir / "s.ini", loaded.settings, messages);
    } catch (const HueCastError& e) {
        loaded.error = e.what();
    }
    loaded.messages = messages.messages;
    return loaded;
}

TEST(SettingsFile, SaveWritesVersion3AndLoadGivesEveryValueBack) {
    TempDir dir;
    const GeneratorSettings saved = Distinct();
    WriteSettingsFile(dir / "settings.ini", saved);
    const std::string text = test::ReadText(dir / "settings.ini");
    // 39 characters cover the header (10), "saturation" (12), "1000" (6), "gamma" (7) and "-7"
    // (4), each ending in CRLF.
    EXPECT_EQ(text.substr(0, 39), "huecast3\r\nsaturation\r\n1000\r\ngamma\r\n-7\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
    EXPECT_EQ(text.substr(text.size() - 5), "end\r\n");

    GeneratorSettings loaded;  // defaults
    loaded.SpinLum = 77;
    MessageList messages;
    ReadSettingsFile(dir / "settings.ini", loaded, messages);
    // The message reports the version read.
    EXPECT_EQ(messages.messages, std::vector<std::string>{"cast3"});
    GeneratorSettings expected = saved;
    // SpinLum is not written, so the 77 set before the load must survive.
    expected.SpinLum = 77;  // not stored
    EXPECT_EQ(loaded, expected);
}

TEST(SettingsFile, OlderLayoutsKeepWhatTheyDoNotHold) {
    const GeneratorSettings start = Distinct();
    // The version 2 trim section holds only the high trims. The low trims keep their starting 3
    // and -4.
    const Loaded v2 = LoadText("huecast2\r\ntrim\r\n5\r\n6\r\nend\r\n", start);
    EXPECT_EQ(v2.messages, std::vector<std::string>{"cast2"});
    EXPECT_EQ(v2.settings.SpintrimHiA, 5);
    EXPECT_EQ(v2.settings.SpintrimHiB, 6);
    EXPECT_EQ(v2.settings.SpintrimLowA, 3);
    EXPECT_EQ(v2.settings.SpintrimLowB, -4);

    std::string sixteen;
    // The headerless layout reads, in order: saturation, gamma, the two high trims, six hueSat
    // values (1500 clamped to 1000) and six hueShift values. hueLum and the low trims are not
    // read.
    for (int v : {90, 250, 7, -8, 101, 102, 103, 104, 105, 1500, 1, 2, 3, 4, 5, 6})
        sixteen += std::to_string(v) + "\r\n";
    const Loaded old = LoadText(sixteen, start);
    EXPECT_EQ(old.messages, std::vector<std::string>{"noversion"});
    EXPECT_EQ(old.error, "");
    EXPECT_EQ(old.settings.SpinSat, 90);
    EXPECT_EQ(old.settings.Spingamma, 250);
    EXPECT_EQ(old.settings.SpintrimHiA, 7);
    EXPECT_EQ(old.settings.SpintrimHiB, -8);
    EXPECT_EQ(old.settings.hueSat, (std::array<int, 6>{101, 102, 103, 104, 105, 1000}));
    EXPECT_EQ(old.settings.hueShift, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(old.settings.hueLum, start.hueLum);
    EXPECT_EQ(old.settings.SpintrimLowA, start.SpintrimLowA);
}

TEST(SettingsFile, ReadingRules) {
    struct Case {
        const char* name;
        std::string text;
        std::function<bool(const GeneratorSettings&)> check;
        std::string error;
    };
    const Case cases[] = {
        {"clamped percentages, free shift",
         "huecast3\nsat6\n1500\n-5\n100\n100\n100\n100\nshift6\n1500\n0\n0\n0\n0\n-"
         "1500\nsaturation\n2000\nend\n",
         [](const GeneratorSettings& s) {
             // Percentages are clamped to 0..1000, so 1500 becomes 1000, -5 becomes 0 and
             // saturation 2000 becomes 1000. Shifts keep 1500 and -1500.
             return s.hueSat[0] == 1000 && s.hueSat[1] == 0 && s.hueShift[0] == 1500 &&
                    s.hueShift[5] == -1500 && s.SpinSat == 1000;
         },
         ""},
        {"later section wins", "huecast3\r\ngamma\r\n100\r\ngamma\r\n300\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == 300; }, ""},
        {"keyword with trailing blank is skipped", "huecast3\r\ngamma \r\n100\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == -7; }, ""},
        {"blanks, empty lines and trailing words around a value",
         "huecast3\r\ngamma\r\n\r\n   42 degrees\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == 42; }, ""},
        {"no end line stops at the end of the file", "huecast3\r\ngamma\r\n120\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == 120; }, ""},
        {"value missing at the end of the file reads 0", "huecast3\r\ngamma\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == 0; }, ""},
        {"short trim section reads end as a value", "huecast3\r\ntrim\r\n9\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.SpintrimHiA == 9 && s.SpintrimHiB == -2; },
         "Invalid numeric input"},
        {"header in other letter case is headerless", "HueCast3\r\nsaturation\r\n50\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.SpinSat == 1000; }, "Invalid numeric input"},
        {"number too large for an integer", "huecast3\r\ngamma\r\n99999999999\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == -7; }, "Invalid numeric input"},
        {"plus sign accepted", "huecast3\r\ngamma\r\n+150\r\nend\r\n",
         [](const GeneratorSettings& s) { return s.Spingamma == 150; }, ""},
    };
    for (const auto& c : cases) {
        const Loaded loaded = LoadText(c.text);
        EXPECT_EQ(loaded.error, c.error) << c.name;
        EXPECT_TRUE(c.check(loaded.settings)) << c.name;
    }
    // A header in the wrong letter case is read as a headerless file, which reports noversion.
    EXPECT_EQ(LoadText("HueCast3\r\n").messages, std::vector<std::string>{"noversion"});
}

TEST(SettingsFile, MissingFileIsFileNotFound) {
    TempDir dir;
    GeneratorSettings s;
    MessageList messages;
    try {
        ReadSettingsFile(dir / "none.ini", s, messages);
        FAIL();
    } catch (const IoError& e) {
        // A missing file throws IoError before any message is added.
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
}  // namespace huecast
