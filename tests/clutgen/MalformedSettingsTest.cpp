// Settings files cut at every byte and numbers at the edges of the integer range: each loads or
// stops with "Invalid numeric input", and the values read before a failure stay set.
#include <gtest/gtest.h>

#include "clutgen/SettingsFile.h"
#include "common/Errors.h"
#include "common/SafeFile.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

std::string Load(const std::string& text, GeneratorSettings& settings) {
    test::TempDir dir;
    WriteFileReplacing(dir / "s.ini", text);
    MessageList messages;
    try {
        ReadSettingsFile(dir / "s.ini", settings, messages);
    } catch (const HueCastError& e) {
        return e.what();
    }
    return "";
}

TEST(MalformedSettings, EveryTruncationLoadsOrStopsWithInvalidNumericInput) {
    test::TempDir dir;
    GeneratorSettings saved;
    saved.SpinSat = 321;
    saved.hueShift = {-1, 22, -333, 4444, -55555, 666666};
    WriteSettingsFile(dir / "s.ini", saved);
    const std::string full = test::ReadText(dir / "s.ini");
    for (size_t length = 0; length <= full.size(); ++length) {
        GeneratorSettings s;
        const std::string error = Load(full.substr(0, length), s);
        EXPECT_TRUE(error.empty() || error == "Invalid numeric input") << length << ": " << error;
        for (int v : s.hueSat)
            EXPECT_TRUE(v >= 0 && v <= 1000);
    }
}

TEST(MalformedSettings, NumbersAtTheEdgesOfTheIntegerRange) {
    struct Case {
        const char* value;
        const char* error;
        int gamma;
    };
    const Case cases[] = {
        {"2147483647", "", 2147483647},
        {"-2147483648", "", -2147483647 - 1},
        {"2147483648", "Invalid numeric input", 200},
        {"-2147483649", "Invalid numeric input", 200},
        {"-", "Invalid numeric input", 200},
        {"+", "Invalid numeric input", 200},
        {"0x10", "Invalid numeric input", 200},
        {"1e3", "Invalid numeric input", 200},
        {"\x01\x02", "Invalid numeric input",
         200},  // skipped like blanks: "end" is read as the value
    };
    for (const auto& c : cases) {
        GeneratorSettings s;
        EXPECT_EQ(Load(std::string("huecast3\ngamma\n") + c.value + "\nend\n", s), c.error)
            << c.value;
        EXPECT_EQ(s.Spingamma, c.gamma) << c.value;
    }
}

}  // namespace
}  // namespace huecast
