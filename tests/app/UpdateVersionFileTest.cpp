// The version file's layout, the version comparison, updateurl.txt and the Version command:
// everything of the update check that needs no network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpdateScriptedToolkit.h"
#include "app/UpdateCheck.h"
#include "common/Errors.h"
#include "support/TempDir.h"

namespace huecast::app {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    double version;
    std::vector<std::string> lines;  // lines 2 to 5
};

std::vector<ParseCase> ParseCases() {
    // The 63 zeros put the 64th character of the number on a chosen digit. "0…025" read to 64
    // characters is "0…02", giving 2. "0…01x" stops before the 'x', giving 1 and no error, since
    // the 'x' is the 65th character and is never read.
    const std::string zeros63(63, '0');
    return {
        {"crlf file",
         "1.3\r\nupdate.zip\r\nhttp://h/u.zip\r\nNew release\r\nwith fixes\r\n",
         1.3,
         {"update.zip", "http://h/u.zip", "New release", "with fixes"}},
        {"lf file",
         "1.4\nupdate14.zip\nhttp://h/u14.zip\nfirst\nsecond\n",
         1.4,
         {"update14.zip", "http://h/u14.zip", "first", "second"}},
        {"lone cr", "1.4\rname\raddress\r", 1.4, {"name", "address", "", ""}},
        {"blanks and line ends before the number",
         " \t\r\n\r\n\x01\x1f  1.5\r\nname\r\n",
         1.5,
         {"name", "", "", ""}},
        {"rest of the number's line ignored",
         "1.5 beta 4.5\r\nname\r\n",
         1.5,
         {"name", "", "", ""}},
        {"tab after the number", "2\tx\r\nname", 2, {"name", "", "", ""}},
        {"missing lines are empty", "1.3\r\nonly two\r\n", 1.3, {"only two", "", "", ""}},
        {"number without line end", "1.3", 1.3, {"", "", "", ""}},
        {"lines kept whole",
         "1.3\r\n  two words \r\n\tx\r\n\r\nlast\r\nsixth\r\n",
         1.3,
         {"  two words ", "\tx", "", "last"}},
        {"redirect marker",
         "9\r\nredirect\r\nhttp://h/next.txt\r\n",
         9,
         {"redirect", "http://h/next.txt", "", ""}},
        {"empty file", "", 0, {"", "", "", ""}},
        {"blanks only", " \r\n\t\r\n  ", 0, {"", "", "", ""}},
        {"64 characters at most", zeros63 + "25\r\nname", 2, {"name", "", "", ""}},
        {"65th character not read", zeros63 + "1x\r\nname", 1, {"name", "", "", ""}},
        {"signs and exponent", "+1.5E1\r\n", 15, {"", "", "", ""}},
        {"negative", "-2\r\n", -2, {"", "", "", ""}},
        {"point first", ".5\r\n", 0.5, {"", "", "", ""}},
    };
}

TEST(VersionFileTest, ReadsTheNumberThenFourWholeLines) {
    for (const ParseCase& c : ParseCases()) {
        SCOPED_TRACE(c.name);
        const VersionFile file = ParseVersionFile(c.text);
        EXPECT_DOUBLE_EQ(file.version, c.version);
        EXPECT_EQ((std::vector<std::string>{file.line2, file.line3, file.line4, file.line5}),
                  c.lines);
    }
}

// Each text must throw a HueCastError whose message is exactly "Invalid numeric input". The texts
// cover a decimal comma, trailing letters, a second point, a bare exponent or sign, nan and inf, a
// hex float, a value out of range and bytes above 0x7f.
TEST(VersionFileTest, FirstItemThatIsNotANumberIsInvalidNumericInput) {
    const std::vector<std::string> texts = {
        "abc\r\n",   "1,3\r\n",   "1.3abc\r\n", "v1.3\r\n",     "1.3.1\r\n",
        "1e\r\n",    "+\r\n",     ".\r\n",      "nan\r\n",      "inf\r\n",
        "0x1p3\r\n", "1e400\r\n", "--1\r\n",    "\x80 1.3\r\n", "1.3\xc3\xa9\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A parse that returns is reported by ADD_FAILURE. An exception of any type other than
        // HueCastError is not caught here and fails the test.
        try {
            ParseVersionFile(text);
            ADD_FAILURE() << "no error";
        } catch (const HueCastError& e) {
            EXPECT_STREQ(e.what(), "Invalid numeric input");
        }
    }
}

// The file is cut at every length from 0 to its full size, and no prefix may throw. A prefix that
// ends before the number gives 0. A cut inside "1.301" gives 1, 1., 1.3 or 1.30, all above 0.9.
TEST(VersionFileTest, EveryTruncationReadsOrStopsWithInvalidNumericInput) {
    const std::string full =
        "  \r\n1.301 words\r\nupdate.zip\r\nhttp://updates.example.org/u.zip\r\nline four\r\nfive";
    for (size_t length = 0; length <= full.size(); ++length) {
        try {
            const VersionFile file = ParseVersionFile(std::string_view(full).substr(0, length));
            EXPECT_TRUE(file.version == 0 || (file.version > 0.9 && file.version <= 1.301))
                << length;
            // The four lines together can never be longer than the text they came from.
            EXPECT_LE(file.line2.size() + file.line3.size() + file.line4.size() + file.line5.size(),
                      full.size());
        } catch (const HueCastError& e) {
            // The length is printed, so a failure shows which prefix threw.
            ADD_FAILURE() << length << ": " << e.what();
        }
    }
    // Only 64 characters of the number are read; the rest of its line is skipped.
    EXPECT_DOUBLE_EQ(ParseVersionFile(std::string(65, '1')).version,
                     std::stod(std::string(64, '1')));
}

TEST(VersionFileTest, ComparesInRoundedThousandths) {
    struct Case {
        double web;
        int expected;
    };
    const Case cases[] = {
        {1.3, 0},     {1.3004, 0}, {1.2996, 0}, {1.301, 1}, {1.3006, 1}, {1.4, 1},     {1.299, -1},
        {1.2994, -1}, {1.2, -1},   {0, -1},     {-5, -1},   {1e300, 1},  {-1e300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.web);
        EXPECT_EQ(CompareWithProgramVersion(c.web), c.expected);
    }
}

// The scripted toolkit must record exactly one event: the message text.
TEST(VersionFileTest, VersionCommandShowsProgramVersion) {
    test::ScriptedToolkit toolkit;
    ShowVersion(toolkit);
    EXPECT_EQ(toolkit.events, std::vector<std::string>{"message: Version 1.3"});
}

// A case with nullopt writes no file. The "empty file" case expects an empty address, so the file
// existing is what triggers the replacement, not its having content. CR LF and LF endings both end
// the first line, and later lines are ignored.
TEST(UpdateUrlFileTest, FirstLineReplacesTheAddressWhenTheFileExists) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nothing: no updateurl.txt
        std::string address;
    };
    const Case cases[] = {
        {"no file keeps the address", std::nullopt, "http://before/"},
        {"one line", "http://moved/v.txt", "http://moved/v.txt"},
        {"crlf and more lines", "http://moved/v.txt\r\nsecond\r\n", "http://moved/v.txt"},
        {"lf", "http://moved/v.txt\n", "http://moved/v.txt"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps an updateurl.txt from one case from being seen by the
        // next.
        test::TempDir folder;
        Workspace workspace;
        workspace.startupFolder = folder.path();
        workspace.updateAddress = "http://before/";
        if (c.content) {
            test::WriteBytes(folder / kUpdateUrlFileName,
                             std::vector<uint8_t>(c.content->begin(), c.content->end()));
        }
        ReadUpdateUrl(workspace);
        EXPECT_EQ(workspace.updateAddress, c.address);
    }
}

TEST(UpdateUrlFileTest, UnreadableFileIsAnInputOutputError) {
    test::TempDir folder;
    Workspace workspace;
    workspace.startupFolder = folder.path();
    // A directory with the file's name exists but cannot be read as a file, so ReadUpdateUrl must
    // throw IoError rather than keep the old address.
    std::filesystem::create_directory(folder / kUpdateUrlFileName);
    EXPECT_THROW(ReadUpdateUrl(workspace), IoError);
}

}  // namespace
}  // namespace huecast::app
