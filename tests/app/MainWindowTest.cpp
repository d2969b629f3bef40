// The desktop application driven as a user drives it: real windows and widgets under the
// offscreen platform, found by object name, with the dialogs answered by a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "AppTest.h"
#include "app/HueCastApp.h"
#include "color/ProcessImage.h"
#include "support/FileSizeLimit.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

TEST_F(AppTest, StartsWithOnlyTheMainWindowAndItsStartValues) {
    Tcm& cm = *app->cm;
    EXPECT_TRUE(cm.windowTitle().startsWith("color space tester"));
    // Each secondary window must start hidden with its caption.
    const std::pair<QWidget*, const char*> windows[] = {
        {app->yesorno.get(), "Yes or No"}, {app->textform.get(), "text form"},
        {app->curve.get(), "curve"},       {app->slice.get(), "slice"},
        {app->labslice.get(), "labslice"}, {app->clutgen.get(), "3d CLUT generator"},
    };
    for (auto [window, caption] : windows) {
        EXPECT_FALSE(window->isVisible()) << caption;
        EXPECT_EQ(window->windowTitle().toStdString(), caption);
    }
    // The slice windows stay on top.
    EXPECT_TRUE(app->slice->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(app->labslice->windowFlags() & Qt::WindowStaysOnTopHint);
    // The log starts with a single "Memo1" line.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Memo1"});
    // At start all four A2B stages are off; in B2A the first stage is off and the other three are
    // on.
    EXPECT_EQ(cm.A2BStages(), (StageSwitches{false, false, false, false}));
    EXPECT_EQ(cm.B2AStages(), (StageSwitches{false, true, true, true}));
    // These spin values feed the pixel check: 200, 100 and 50 times 256 give the "RGB 51200 25600
    // 12800" line seen in the next test.
    EXPECT_EQ(cm.Spinred->value(), 200);
    EXPECT_EQ(cm.Spingreen->value(), 100);
    EXPECT_EQ(cm.Spinblue->value(), 50);
    EXPECT_EQ(cm.tagcntLab->text(), "Tag count");
    EXPECT_EQ(cm.Profname->text(), "Profname");
    // Before any picture both images are 201 x 201, side by side.
    EXPECT_EQ(cm.Image1->geometry(), QRect(16, 144, 201, 201));
    EXPECT_EQ(cm.Image2->geometry(), QRect(248, 144, 201, 201));
    EXPECT_TRUE(app->context.workspace.registers.LabMode);
    // The start-up folder is the test's temporary directory.
    EXPECT_EQ(app->context.workspace.startupFolder, dir.path());
    QStringList menus;
    for (QAction* a : cm.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus,
              (QStringList{"&File", "&show", "&edit", "&debug", "&About"}));  // shown without the &
    // Each action is looked up by its object name.
    for (const char* name : {"Save1", "a2bin1", "a2bout1", "N2abslice1", "clutb2a1", "b2aOut1",
                             "slice1", "a2bInLUT1", "a2bOutLUT1", "b2aInLUT1", "b2aOutLUT1",
                             "b2a3dCLUT1", "LAB1", "XYZ1", "CheckUpdate1", "About2"})
        Menu(name);
}

TEST_F(AppTest, TheUsersRoadFromProfileToSavedClut) {
    WriteLcmsLutProfile(dir / "printer.icm", {.gridPoints = 9});
    const auto bytes = ReadBytes(dir / "printer.icm");
    // Loading writes eight log lines: the file size first, "Process Clut B2A0" fourth and "done"
    // last.
    LoadProfileFile(dir / "printer.icm");
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "size = " + std::to_string(bytes.size()));
    EXPECT_EQ(log[3], "Process Clut B2A0");
    EXPECT_EQ(log[7], "done");
    EXPECT_TRUE(app->textform->isVisible());
    EXPECT_EQ(app->cm->tagcntLab->text(), "Tag Count = 2");
    EXPECT_EQ(app->cm->Profname->text().toStdString(),
              "Profile - " + (dir / "printer.icm").string());
    EXPECT_TRUE(app->slice->isVisible());
    // The slice is 90 pixels wide for this 9-point grid, as the Lab slice is 50 wide for a 5-point
    // grid below.
    EXPECT_EQ(app->slice->Image1->raster().width, 90);

    // Button3 runs the pixel check, which writes four lines: the RGB in 16-bit units, then Lab and
    // the rest.
    app->cm->Button3->click();
    const std::vector<std::string> pixel = LogLines();
    ASSERT_EQ(pixel.size(), 4u);
    EXPECT_EQ(pixel[0], "RGB 51200 25600 12800");
    EXPECT_EQ(pixel[1].substr(0, 11), "Lab 53.4287");

    WriteBytes(dir / "photo.bmp", BuildBmp(24, 100, 50, PatternRgb(100, 50)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    // The 100 x 50 picture shows at 400 x 200; the output starts at x = 426, 10 pixels right of
    // the input's end at 416.
    EXPECT_EQ(app->cm->Image1->geometry(), QRect(16, 144, 400, 200));
    EXPECT_EQ(app->cm->Image2->geometry(), QRect(426, 144, 400, 200));
    // Until PROCESS runs, the output image repeats the input.
    EXPECT_EQ(app->cm->Image2->raster(), app->cm->Image1->raster());

    app->cm->Button2->click();
    Workspace& ws = app->context.workspace;
    Raster expected;
    ColorRegisters reg;
    // The expected output runs the same raster through ProcessRaster with fresh registers and the
    // start-up stage switches, so the app must process from those same switches.
    ProcessRaster(reg, {ws.profile->a2b, kA2BStartupStages, ws.profile->b2a, kB2AStartupStages},
                  app->cm->Image1->raster(), expected);
    EXPECT_EQ(app->cm->Image2->raster(), expected);
    EXPECT_NE(app->cm->Image2->raster(), app->cm->Image1->raster());

    app->cm->Button5->click();
    Tclutgen& gen = *app->clutgen;
    EXPECT_TRUE(gen.isVisible());
    // Button5 opens the generator with a 769-wide ring and a 257-wide gray balance image.
    ASSERT_EQ(gen.Image1->raster().width, 769);
    EXPECT_EQ(gen.GrayBalanceImage->raster().width, 257);
    const Raster ringBefore = gen.Image1->raster();
    // Changing saturation redraws the ring and is stored in the workspace's generator settings.
    gen.SpinSat->setValue(40);
    EXPECT_NE(gen.Image1->raster(), ringBefore);
    EXPECT_EQ(ws.generator.SpinSat, 40);

    const auto clutBefore = ws.profile->b2a.clut;
    gen.Button1->click();
    EXPECT_FALSE(ws.profile->b2a.clut == clutBefore);
    EXPECT_TRUE(toolkit.messages.empty());

    toolkit.saveAnswers.push_back((dir / "out" / "edited.icm").string());
    // The answer is only queued here, so the folder may be created after it.
    std::filesystem::create_directory(dir / "out");
    Menu("Save1")->trigger();
    // The target folder is shown in a message, the dialog proposes "hack" with extension ICM, and
    // the folder is written to savepath.txt.
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{(dir / "out").string()});
    EXPECT_EQ(toolkit.saveDialogs.back().proposedName, "hack");
    EXPECT_EQ(toolkit.saveDialogs.back().defaultExtension, "ICM");
    EXPECT_EQ(ReadText(dir / "savepath.txt"), (dir / "out").string());
    const LcmsLut saved = ReadLcmsLut(dir / "out" / "edited.icm", false);
    for (const auto& node : saved.nodes) {
        // Little CMS gives node indices in the opposite axis order from the app's table, so node
        // (i, j, k) is checked against clut[ch][k][j][i].
        const auto [i, j, k] = node.index;
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(node.value[ch], ws.profile->b2a.clut[ch][k][j][i]);
    }

    // The next save offers the remembered folder and shows it before the dialog.
    toolkit.messages.clear();
    // No save answer is queued, so this dialog is cancelled; it must still offer the remembered
    // folder and leave savepath.txt as it was.
    Menu("Save1")->trigger();  // cancelled
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{(dir / "out").string()});
    EXPECT_EQ(toolkit.saveDialogs.back().startFolder, (dir / "out").string());
    EXPECT_EQ(ReadText(dir / "savepath.txt"), (dir / "out").string());
}

TEST_F(AppTest, FailingCommandsShowTheirMessageAndChangeNothingElse) {
    WriteLcmsLutProfile(dir / "p.icm", {});
    LoadProfileFile(dir / "p.icm");
    const auto logBefore = LogLines();
    const auto bufferBefore = app->context.workspace.profile->buffer.bytes;
    // A missing file must leave the log, the profile bytes and the tag count as they were.
    LoadProfileFile(dir / "missing.icm");
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"File not found"});
    EXPECT_EQ(LogLines(), logBefore);
    EXPECT_EQ(app->context.workspace.profile->buffer.bytes, bufferBefore);
    EXPECT_EQ(app->cm->tagcntLab->text(), "Tag Count = 2");

    toolkit.messages.clear();
    // The settings file holds CRLF lines: a header, "gamma", "300", "trim" and a non-number "x".
    WriteBytes(dir / "bad.ini", {'h', 'u', 'e', 'c', 'a',  's',  't', '3',  '\r', '\n', 'g',
                                 'a', 'm', 'm', 'a', '\r', '\n', '3', '0',  '0',  '\r', '\n',
                                 't', 'r', 'i', 'm', '\r', '\n', 'x', '\r', '\n'});
    toolkit.openAnswers.push_back((dir / "bad.ini").string());
    app->clutgen->Button2->click();
    EXPECT_EQ(toolkit.messages, (std::vector<std::string>{"cast3", "Invalid numeric input"}));
    // Gamma, read before the bad value, keeps 300; the trim field stays at 0.
    EXPECT_EQ(app->clutgen->Spingamma->value(), 300);  // read before the failure
    EXPECT_EQ(app->clutgen->SpintrimHiA->value(), 0);

    toolkit.messages.clear();
    // No such file exists; the message is about the extension, and the input image stays empty.
    toolkit.openAnswers.push_back((dir / "anim.gif").string());
    app->cm->Button1->click();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Unsupported image type .gif"});
    EXPECT_TRUE(app->cm->Image1->raster().empty());
}

TEST_F(AppTest, SaveOnAFullDiskSaysSoAndKeepsTheOldFile) {
    WriteLcmsLutProfile(dir / "p.icm", {});
    LoadProfileFile(dir / "p.icm");
    WriteBytes(dir / "edited.icm", {'o', 'l', 'd'});
    toolkit.saveAnswers.push_back((dir / "edited.icm").string());
    {
        // The size limit holds only inside the braces, so the reads after it are not limited.
        FileSizeLimit limit(1000);
        Menu("Save1")->trigger();
    }
    // The folder message comes first, then "Disk full"; the old file keeps its text and no folder
    // is remembered.
    EXPECT_EQ(toolkit.messages, (std::vector<std::string>{dir.path().string(), "Disk full"}));
    EXPECT_EQ(ReadText(dir / "edited.icm"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "savepath.txt"));  // the command stopped at the save
}

TEST_F(AppTest, ChecksStagesWithoutAProfileSayWhatTheyDo) {
    struct Case {
        bool inTable, clut;
        std::string message;
    };
    // Each case checks only some stages and expects one message saying what the checked stages do
    // with no profile.
    const std::string zeroNode =
        "No profile loaded: the checked A2B clut stage reads a node of zeros (L 0, a -100, b -100)";
    const Case cases[] = {
        {true, false,
         "No profile loaded: checked table and CLUT stages pass colours through unchanged."},
        {false, true, zeroNode + "."},
        {true, true, zeroNode + "; the other checked stages pass colours through unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        toolkit.messages.clear();
        app->cm->Checka2bintab->setChecked(c.inTable);
        app->cm->Checka2bclut->setChecked(c.clut);
        app->cm->Button3->click();
        EXPECT_EQ(toolkit.messages, std::vector<std::string>{c.message});
        const std::vector<std::string> log = LogLines();
        ASSERT_EQ(log.size(), 4u);
        // A checked A2B CLUT reads a node of zeros, which shows as Lab 0 -100 -100 in the second
        // log line.
        if (c.clut) {
            EXPECT_EQ(log[1], "Lab 0 -100 -100");
        }
    }

    // PROCESS before any image: the message, and nothing drawn.
    app->cm->Checka2bclut->setChecked(false);
    toolkit.messages.clear();
    // PROCESS with no picture gives one message and draws nothing.
    app->cm->Button2->click();
    EXPECT_EQ(toolkit.messages.size(), 1u);
    EXPECT_TRUE(app->cm->Image2->raster().empty());
}

TEST_F(AppTest, AnUnusableA2BClutGivesTheSameResultWhateverRanBefore) {
    // A 64-byte tag that starts with "curv", which the app refuses as an A2B or B2A table.
    Bytes curve(64, 0);
    std::copy_n("curv", 4, curve.begin());
    WriteBytes(dir / "refused.icm", BuildProfile({{"A2B0", curve}, {"B2A0", curve}}));
    WriteLcmsLutProfile(dir / "lcms.icm", {.gridPoints = 5});
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 20, PatternRgb(40, 20)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    // With the A2B CLUT stage checked, PROCESS on the refused profile must read the node of zeros
    // the message names.
    app->cm->Checka2bclut->setChecked(true);

    LoadProfileFile(dir / "refused.icm");
    toolkit.messages.clear();
    app->cm->Button2->click();
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0].rfind(
                  "A2B0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA: the "
                  "checked A2B clut stage reads a node of zeros",
                  0),
              0u)
        << toolkit.messages[0];
    const Raster first = app->cm->Image2->raster();

    // Other colours and another profile in between change nothing.
    app->cm->Spinred->setValue(7);
    app->cm->Button3->click();
    LoadProfileFile(dir / "lcms.icm");
    app->cm->Button2->click();
    EXPECT_NE(app->cm->Image2->raster(), first);
    LoadProfileFile(dir / "refused.icm");
    app->cm->Button2->click();
    EXPECT_EQ(app->cm->Image2->raster(), first);
}

TEST_F(AppTest, MenuCommandsWipePlotSliceAndSwitchTheFormulas) {
    // 300 curve entries make the identity wipe easy to check: entry 1 is 65535 * 1 / 299 = 219.18,
    // stored as 219, and entry 299 is 65535.
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5, .curveEntries = 300});
    LoadProfileFile(dir / "p.icm");
    Workspace& ws = app->context.workspace;

    Menu("a2bInLUT1")->trigger();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"clut type 2"});
    EXPECT_EQ(ws.profile->a2b.inTable[1][299], 65535);
    EXPECT_EQ(ws.profile->a2b.inTable[1][1], 219);

    Menu("b2aOut1")->trigger();
    EXPECT_TRUE(app->curve->isVisible());
    // The curve view is one pixel wide per entry (300) and 256 high.
    EXPECT_EQ(app->curve->Image1->raster().width, 300);
    EXPECT_EQ(app->curve->Image1->raster().height, 256);

    // The Lab slice layer is set to 3 first, so the reset to 0 on opening shows.
    app->labslice->Spinlayer->setValue(3);
    Menu("N2abslice1")->trigger();
    EXPECT_TRUE(app->labslice->isVisible());
    EXPECT_EQ(app->labslice->Spinlayer->value(), 0);
    EXPECT_EQ(app->labslice->Image1->raster().width, 50);
    app->slice->Spinlayer->setValue(9);  // beyond the grid: the spin edit clamps it
    // A 5-point grid has layers 0 to 4, so 9 clamps to 4.
    EXPECT_EQ(app->slice->Spinlayer->value(), 4);

    // The two menu items switch the registers' LabMode off and back on.
    Menu("XYZ1")->trigger();
    EXPECT_FALSE(ws.registers.LabMode);
    Menu("LAB1")->trigger();
    EXPECT_TRUE(ws.registers.LabMode);

    toolkit.messages.clear();
    Menu("About2")->trigger();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Version 1.3"});
}

TEST(SpinEdit, FollowsItsRangeTypingLimitAndChangeRules) {
    QWidget parent;
    // Judging from the checks below: bounds 0 and 1000, start 100 and typing limit 3; bounds of 0
    // and 0 leave the value unclamped, and a limit of 0 allows any length.
    SpinEdit bounded(&parent, 0, 1000, 100, 3);
    SpinEdit unbounded(&parent, 0, 0, 200, 0);
    int changes = 0;
    QObject::connect(&bounded, &SpinEdit::changed, [&] { ++changes; });

    bounded.setValue(1500);
    EXPECT_EQ(bounded.value(), 1000);  // clamped on set, beyond the typing limit
    // setValue emits one change even when it clamps.
    EXPECT_EQ(changes, 1);
    unbounded.setValue(-123456);
    EXPECT_EQ(unbounded.value(), -123456);

    bounded.editor()->clear();
    // Only three characters fit, so "98765" leaves "987"; each keystroke may emit a change, hence
    // at least 4 counting the setValue above.
    QTest::keyClicks(bounded.editor(), "98765");
    EXPECT_EQ(bounded.editor()->text(), "987");  // typing limit 3
    EXPECT_EQ(bounded.value(), 987);
    EXPECT_GE(changes, 4);

    bounded.editor()->setText("12x");
    EXPECT_EQ(bounded.value(), 0);  // not an integer: the minimum

    // A limit of 4 lets "1500" be typed and read unclamped; leaving the field clamps it to 1000
    // with exactly one change.
    SpinEdit wide(&parent, 0, 1000, 100, 4);
    wide.editor()->setText("1500");
    EXPECT_EQ(wide.value(), 1500);  // read unclamped while typing
    int wideChanges = 0;
    QObject::connect(&wide, &SpinEdit::changed, [&] { ++wideChanges; });
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&wide, &focusOut);
    EXPECT_EQ(wide.value(), 1000);
    EXPECT_EQ(wideChanges, 1);

    changes = 0;
    // 5 then up to 6, down to 5, down to 4; setValue and each step emit one change, four in all.
    bounded.setValue(5);
    bounded.stepUp();
    bounded.stepDown();
    bounded.stepDown();
    EXPECT_EQ(bounded.value(), 4);
    EXPECT_EQ(changes, 4);
}

// Wipes on a tag that gave no record say why and change nothing; the commands that change the
// profile say in the log what they did; debug > details and "trace stages" add their lines.
TEST_F(AppTest, EditsReportWhatTheyDidAndRefuseTagsWithoutTables) {
    Menu("b2aOutLUT1")->trigger();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"No profile loaded, nothing to wipe"});
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Memo1"}) << "nothing was wiped";

    Bytes curve(64, 0);
    std::copy_n("curv", 4, curve.begin());
    // A2B0 is a valid lut while B2A0 is a refused "curv" tag, so each command meets one usable and
    // one refused tag.
    WriteBytes(dir / "half.icm",
               BuildProfile({{"A2B0", EncodeLutTag(WithPatternValues({}))}, {"B2A0", curve}}));
    LoadProfileFile(dir / "half.icm");
    toolkit.messages.clear();
    const LutRecord b2aBefore = app->context.workspace.profile->b2a;
    Menu("b2aInLUT1")->trigger();
    EXPECT_EQ(toolkit.messages,
              std::vector<std::string>{
                  "B2A0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA, nothing to wipe"});
    EXPECT_EQ(app->context.workspace.profile->b2a.inTable, b2aBefore.inTable);

    // The views of a refused tag open empty and say why.
    const std::string refused =
        " (B2A0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA), nothing to draw";
    // a2bin1 draws from the usable A2B0, so it shows no message; the B2A views name what they lack
    // and why.
    const std::pair<const char*, std::string> views[] = {
        {"a2bin1", ""},
        {"b2aOut1", "B2A0 has no output table entries" + refused},
        {"clutb2a1", "B2A0 has no input table entries" + refused},
        {"slice1", "B2A0 has no CLUT" + refused},
    };
    for (const auto& [item, message] : views) {
        toolkit.messages.clear();
        Menu(item)->trigger();
        EXPECT_EQ(toolkit.messages,
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message})
            << item;
    }

    toolkit.messages.clear();
    // The log window is hidden first so that reopening it shows the wipe opened it.
    app->textform->hide();
    Menu("a2bInLUT1")->trigger();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"clut type 2"});
    EXPECT_TRUE(app->textform->isVisible()) << "the log shows what the wipe did";
    EXPECT_EQ(LogLines().back(), "A2B0 input tables wiped to the identity (2 entries each)");

    Menu("details1")->trigger();
    const std::vector<std::string> details = LogLines();
    ASSERT_GE(details.size(), 2u);
    // The next-to-last line describes the usable A2B0; the last repeats B2A0's refusal.
    EXPECT_EQ(details[details.size() - 2],
              "A2B0: lut16, 3 input and 3 output channels, 2 grid points, 2 input and 2 output "
              "table entries");
    EXPECT_EQ(details.back(), "B2A0 refused: type 'curv' is neither mft1, mft2, mAB nor mBA");

    toolkit.messages.clear();
    app->textform->hide();
    toolkit.saveAnswers.push_back((dir / "out.icm").string());
    Menu("Save1")->trigger();
    EXPECT_TRUE(app->textform->isVisible()) << "the log shows that the save succeeded";
    // The logged byte count matches the loaded file's size.
    const std::string saved = "Profile saved: " + (dir / "out.icm").string() + " (" +
                              std::to_string(ReadBytes(dir / "half.icm").size()) + " bytes)";
    EXPECT_EQ(LogLines().back(), saved);
}

TEST_F(AppTest, TraceStagesAddsTheStagesAfterTheFourLines) {
    WriteLcmsLutProfile(dir / "printer.icm", {.gridPoints = 9});
    LoadProfileFile(dir / "printer.icm");
    app->cm->Checka2bclut->setChecked(true);
    app->cm->Button3->click();
    const std::vector<std::string> plain = LogLines();
    ASSERT_EQ(plain.size(), 4u);
    // The registers after the plain run are kept to check that tracing does not change the result.
    const ColorRegisters afterPlain = app->context.workspace.registers;

    QAction* trace = Menu("tracestages1");
    ASSERT_TRUE(trace->isCheckable());
    trace->setChecked(true);
    app->cm->Button3->click();
    const std::vector<std::string> traced = LogLines();
    ASSERT_GT(traced.size(), 4u);
    // The first four lines must be the plain run's; the stage lines follow, from the A2B start to
    // the result RGB.
    EXPECT_EQ(std::vector<std::string>(traced.begin(), traced.begin() + 4), plain);
    EXPECT_EQ(traced[4], "A2B start: DevRGB 51200 25600 12800");
    EXPECT_EQ(traced.back().substr(0, 11), "Result RGB ");
    EXPECT_EQ(app->context.workspace.registers.DevRGB, afterPlain.DevRGB);
    EXPECT_EQ(app->context.workspace.registers.PCSVal, afterPlain.PCSVal);
}

TEST(SpinEdit, HoldsAnIntegerOnlyWhileItsTextIsOne) {
    QWidget parent;
    // With no bounds and no typing limit, only the text decides whether an integer is held.
    SpinEdit spin(&parent, 0, 0, 200, 0);
    // Surrounding spaces and a leading plus sign still give an integer; a lone sign, a decimal or
    // trailing letters do not.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"-", false}, {"x", false},  {"12x", false}, {"1.5", false},
        {"0", true}, {"-3", true}, {" 7 ", true}, {"+4", true},
    };
    for (auto [text, integer] : cases) {
        spin.editor()->setText(text);
        EXPECT_EQ(spin.HoldsInteger(), integer) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace huecast::app
