// huecast-cli report on real profiles.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "CliRunner.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

// One profile, srgb.icm, serves every check: reported alone as text, as the before side of a wiped
// copy in JSON, and against a profile of another layout.
TEST(CliReport, TextJsonAndTheProfileBeforeAnEdit) {
    TempDir dir;
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 17);
    const std::string srgb = (dir / "srgb.icm").string(), wiped = (dir / "wiped.icm").string();
    // The wiped copy resets srgb.icm's B2A output tables, so its round trip is worse than the
    // original's; the JSON run below measures that gap, and without the copy none of its figures
    // would mean anything.
    ASSERT_EQ(RunCli(dir, {"wipe", srgb, "b2a-out", wiped}).status, 0);

    const CliRun text = RunCli(dir, {"report", srgb});
    ASSERT_EQ(text.status, 0) << text.err;
    // Only the first line is compared whole: 17^3 = 4913 grid colours plus 33 neutrals give the
    // 4946 it names; the figures after it are looked for only by their row labels.
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Round trip A2B0 -> B2A0 -> A2B0 through Little CMS, CIEDE2000 over 4946 colours "
              "(17^3 grid and 33 "
              "neutrals)");
    // A report on one profile, with no --against, still prints the before and after worst colours
    // and the edit effect; a missing label is named in the failure.
    for (const char* row : {"  mean ", "  95th percentile ", "  neutral max |b*| ",
                            "worst colours (before):", "worst colours (after):",
                            "edit effect, A2B0(B2A0 before(Lab1)) against A2B0(B2A0 after(Lab1)):"})
        EXPECT_NE(text.out.find(row), std::string::npos) << row;

    // --against gives the before figures and the positional profile the after ones, so the wiped
    // copy's mean must exceed the original's by more than 2.
    const CliRun json = RunCli(dir, {"report", wiped, "--against", srgb, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_GT(root["after"]["mean"].toDouble(), root["before"]["mean"].toDouble() + 2);
    EXPECT_GT(root["edit_effect"]["mean"].toDouble(), 2);
    EXPECT_EQ(json.err, "") << "a wipe keeps the layout";

    // Against a profile of another layout: the figures, and a note naming the difference.
    WriteLcmsLutProfile(dir / "grid9.icm", {.gridPoints = 9});
    // A 9-point grid differs from srgb.icm's 17, yet the report still gives its figures and status
    // 0, adding only a note on stderr.
    const CliRun other = RunCli(dir, {"report", srgb, "--against", (dir / "grid9.icm").string()});
    EXPECT_EQ(other.status, 0);
    EXPECT_NE(other.out.find("worst colours (after):"), std::string::npos);
    // The note quotes the --against profile's layout first and the positional profile's second,
    // each described by its A2B0.
    EXPECT_EQ(other.err, "huecast-cli: note: " + (dir / "grid9.icm").string() +
                             " has another layout than " + srgb +
                             " (\"A2B0: lut16, 3 input and 3 output channels, 9 grid points, 1024 "
                             "input and 1024 output table entries\" against \"A2B0: lut16, 3 input "
                             "and 3 output channels, 17 grid points, 2 input and 2 output "
                             "table entries\"): the figures compare two different profiles\n");

    // BuildLutProfile writes a profile Little CMS will not open; the refusal has status 1, names
    // the file and ends with the library's own reason, so only its start is compared.
    WriteBytes(dir / "ours.icm", BuildLutProfile({}, {}));
    const CliRun refused = RunCli(dir, {"report", (dir / "ours.icm").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("huecast-cli: " + (dir / "ours.icm").string() +
                                    ": Little CMS cannot open this profile: ",
                                0),
              0u)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    // --against with no path after it is a usage error, status 2, not a failure to read a profile.
    EXPECT_EQ(RunCli(dir, {"report", srgb, "--against"}).status, 2);
}

// Every refusal names the profile it is about, --against's too, and comes alone: no note and
// no figures before it.
TEST(CliReport, RefusalsNameTheirProfile) {
    TempDir dir;
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    WriteLcmsLutProfile(dir / "grid5.icm", {.gridPoints = 5});
    WriteBytes(dir / "ours.icm", BuildLutProfile({}, {}));
    const std::string srgb = (dir / "srgb.icm").string(), ours = (dir / "ours.icm").string();
    const std::string printer = PrinterProfile().string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // In the third case the message names ours.icm, the --against path, and no layout note comes
    // first, although grid5.icm and ours.icm differ.
    const Case cases[] = {
        {{"report", srgb, "--intent", "1"},
         "huecast-cli: " + srgb + ": no A2B1 tag: the report needs A2B1 and B2A1\n"},
        {{"report", srgb, "--intent", "2"},
         "huecast-cli: " + srgb + ": no A2B2 tag: the report needs A2B2 and B2A2\n"},
        {{"report", (dir / "grid5.icm").string(), "--against", ours},
         "huecast-cli: " + ours + ": Little CMS cannot open this profile: "},
        {{"report", (dir / "missing.icm").string()},
         "huecast-cli: " + (dir / "missing.icm").string() + ": File not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliRun run = RunCli(dir, c.args);
        EXPECT_EQ(run.status, 1);
        // Only the first c.err.size() characters are compared, so the Little CMS case may go on
        // with the library's reason; the cases ending in a newline fix the whole first line.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        // No text containing "note" may appear anywhere on stderr, so a refusal is never preceded
        // by the layout note.
        EXPECT_EQ(run.err.find("note"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // --intent 3 is refused as a usage error, status 2, while 1 and 2 above fail on the profile
    // with status 1.
    EXPECT_EQ(RunCli(dir, {"report", srgb, "--intent", "3"}).status, 2);
}

// A folder of profiles at once: a line each, the unreportable with their reason, status 1 after
// the rest.
TEST(CliReport, BatchGivesALineForEveryProfile) {
    TempDir dir;
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    WriteBytes(dir / "ours.icm", BuildLutProfile({}, {}));
    const std::string srgb = (dir / "srgb.icm").string(), ours = (dir / "ours.icm").string();
    const std::string printer = PrinterProfile().string();

    // The output keeps the order of the paths, one line each; the failure of ours.icm in the
    // middle does not stop srgb.icm's line after it, and the final status is still 1.
    const CliRun text = RunCli(dir, {"report", printer, ours, srgb});
    EXPECT_EQ(text.status, 1);
    std::istringstream lines(text.out);
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    // rfind(prefix, 0) == 0 tests that the line begins with the prefix; the figures after "mean "
    // are not compared.
    EXPECT_EQ(first.rfind(printer + ": intent 0, mean ", 0), 0u) << first;
    EXPECT_EQ(second.rfind(ours + ": Little CMS cannot open this profile: ", 0), 0u) << second;
    EXPECT_EQ(third.rfind(srgb + ": intent 0, mean ", 0), 0u) << third;

    const CliRun csv = RunCli(dir, {"report", srgb, "--csv"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "path,intent,mean,median,p95,max,neutral_abs_a,neutral_abs_b,problem");
    // find from 0 returns the first occurrence, so equality with the position after the first
    // newline puts the quoted path and intent 0 at the very start of the second line.
    EXPECT_EQ(csv.out.find("\"" + srgb + "\",0,", 0), csv.out.find('\n') + 1);
    // --json takes a single profile: with two it is a usage error, status 2.
    EXPECT_EQ(RunCli(dir, {"report", srgb, ours, "--json"}).status, 2);
}

}  // namespace
}  // namespace huecast
