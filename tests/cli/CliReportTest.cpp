// huecast-cli report on real profiles.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "CliRunner.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestProfileWriter.h"

namespace huecast {
namespace {

using namespace huecast::test;

TEST(CliReport, TextJsonAndTheProfileBeforeAnEdit) {
    TempDir dir;
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 17);
    const std::string srgb = (dir / "srgb.icm").string(), wiped = (dir / "wiped.icm").string();
    ASSERT_EQ(RunCli(dir, {"wipe", srgb, "b2a-out", wiped}).status, 0);

    const CliRun text = RunCli(dir, {"report", srgb});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Round trip A2B0 -> B2A0 -> A2B0 through Little CMS, CIEDE2000 over 4946 colours "
              "(17^3 grid and 33 "
              "neutrals)");
    for (const char* row : {"  mean ", "  95th percentile ", "  neutral max |b*| ",
                            "worst colours (before):", "worst colours (after):",
                            "edit effect, A2B0(B2A0 before(Lab1)) against A2B0(B2A0 after(Lab1)):"})
        EXPECT_NE(text.out.find(row), std::string::npos) << row;

    const CliRun json = RunCli(dir, {"report", wiped, "--against", srgb, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_GT(root["after"]["mean"].toDouble(), root["before"]["mean"].toDouble() + 2);
    EXPECT_GT(root["edit_effect"]["mean"].toDouble(), 2);
    EXPECT_EQ(json.err, "") << "a wipe keeps the layout";

    // Against a profile of another layout: the figures, and a note naming the difference.
    WriteLcmsLutProfile(dir / "grid9.icm", {.gridPoints = 9});
    const CliRun other = RunCli(dir, {"report", srgb, "--against", (dir / "grid9.icm").string()});
    EXPECT_EQ(other.status, 0);
    EXPECT_NE(other.out.find("worst colours (after):"), std::string::npos);
    EXPECT_EQ(other.err, "huecast-cli: note: " + (dir / "grid9.icm").string() +
                             " has another layout than " + srgb +
                             " (\"A2B0: lut16, 3 input and 3 output channels, 9 grid points, 1024 "
                             "input and 1024 output table entries\" against \"A2B0: lut16, 3 input "
                             "and 3 output channels, 17 grid points, 2 input and 2 output "
                             "table entries\"): the figures compare two different profiles\n");

    WriteBytes(dir / "ours.icm", BuildLutProfile({}, {}));
    const CliRun refused = RunCli(dir, {"report", (dir / "ours.icm").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("huecast-cli: Little CMS cannot open this profile: ", 0), 0u)
        << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(RunCli(dir, {"report", srgb, "--against"}).status, 2);
}

}  // namespace
}  // namespace huecast
