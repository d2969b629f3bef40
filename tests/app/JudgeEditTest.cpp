// Judging an edit in the desktop application: the round-trip report window, undo and redo of
// the record edits, the question before saving data other intents share, and `huecast FILE`.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "AppTest.h"
#include "clutgen/ClutBases.h"
#include "engine/Proof.h"
#include "engine/RenderedView.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"
#include "views/ReportPlots.h"

namespace huecast::app::test {
namespace {

using namespace huecast::test;

// Finds the row whose vertical header reads `row` and returns the text in `column`; the first
// matching row wins if labels repeat. Each row is expected to carry a header item and an item in
// that column.
std::string Cell(QTableWidget* table, const QString& row, int column) {
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->verticalHeaderItem(r)->text() == row)
            return table->item(r, column)->text().toStdString();
    }
    // Returning a marker string instead of failing lets the caller's EXPECT_EQ print which label
    // was missing.
    return "no row " + row.toStdString();
}

// The report window reports the intent chosen in it, says why a pair is missing, and fits a
// 1366 x 768 screen.
TEST_F(AppTest, ReportWindowReportsTheChosenIntentAndFitsASmallScreen) {
    // A 9-point grid is enough here; the test needs only a profile that has the intent-0 pair and
    // lacks A2B1.
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 9);
    LoadProfileFile(dir / "srgb.icm");
    Menu("roundtripreport1")->trigger();
    Treport& report = *app->report;
    // Index 1 asks for intent 1, which this profile lacks, so the table must stay empty and the
    // status must name the missing tag.
    report.Intent->setCurrentIndex(1);
    EXPECT_EQ(report.Status->text().toStdString(), "no A2B1 tag: the report needs A2B1 and B2A1");
    EXPECT_EQ(report.Table->rowCount(), 0);
    report.Intent->setCurrentIndex(0);
    // Only the first 31 characters are fixed ("Round trip A2B0 -> B2A0 -> A2B0"); the figures
    // after them vary.
    EXPECT_EQ(report.Status->text().toStdString().substr(0, 31), "Round trip A2B0 -> B2A0 -> A2B0");
    EXPECT_EQ(report.NeutralTop->text(), "+5");
    // The frame and the minimum size hint are both checked, so a layout that could not shrink
    // below the limit also fails.
    EXPECT_LE(report.frameGeometry().width(), 1366);
    EXPECT_LE(report.frameGeometry().height(), 768 - 40) << "with room for a panel";
    EXPECT_LE(report.minimumSizeHint().height(), 768 - 40);
}

// The generator window's "Build on": each base says what it means, gamma only shapes the
// formulas, a build on the profile keeps an untouched table, and a formulas build that spoils a
// printer's round trip says so.
TEST_F(AppTest, BuildTableOnTheChosenBase) {
    // The printer profile loads with the formulas base selected, which leaves the gamma field
    // enabled.
    LoadProfileFile(PrinterProfile());
    Tclutgen& gen = *app->clutgen;
    gen.show();
    EXPECT_EQ(gen.Buildon->currentText(), "formulas") << "the start-up choice";
    EXPECT_TRUE(gen.Spingamma->isEnabled());
    // The table is copied now so that the build on the profile base, and later the undo, can be
    // compared with it.
    const auto loaded = app->context.workspace.profile->b2a.clut;

    // Index 1 is the profile base: the label must repeat BuildBaseMeaning word for word, and gamma
    // is disabled because it only shapes the formulas.
    gen.Buildon->setCurrentIndex(1);
    EXPECT_EQ(gen.BuildonMeaning->text().toStdString(),
              std::string(BuildBaseMeaning(BuildBase::kProfile)));
    EXPECT_FALSE(gen.Spingamma->isEnabled());
    gen.Button1->click();
    // 17^3 is 4913 nodes, the grid this printer profile carries.
    EXPECT_EQ(LogLines().back(), "B2A0 CLUT rebuilt from the profile's own table: 17^3 nodes");
    EXPECT_TRUE(app->context.workspace.profile->b2a.clut == loaded);
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{});

    gen.Buildon->setCurrentIndex(0);
    gen.Button1->click();
    // rfind(prefix, 0) == 0 is a starts-with test, since the mean that follows the prefix varies;
    // the streamed line shows the actual text on failure.
    EXPECT_EQ(
        LogLines().back().rfind("Build Table on the formulas made the round trip worse: mean ", 0),
        0u)
        << LogLines().back();
    // Undo must bring back the loaded table, so the formulas build counts as an undoable step.
    Menu("Undo1")->trigger();
    EXPECT_TRUE(app->context.workspace.profile->b2a.clut == loaded);
}

// PROCESS in the rendered view shows the picture as Little CMS renders it through the profile,
// for the intent chosen beside it.
TEST_F(AppTest, ProcessRendersThroughTheProfileWhenAsked) {
    // A 24-bit 40 x 20 bitmap; the queued open answer stands in for the file dialog that Button1
    // raises.
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 20, PatternRgb(40, 20)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    // Index 0 of Processview is the tester, which reads only the intent-0 pair, so the intent
    // chooser stays disabled until the rendered view is picked.
    EXPECT_FALSE(app->cm->Processintent->isEnabled()) << "the tester reads A2B0 and B2A0";
    app->cm->Processview->setCurrentIndex(1);
    EXPECT_TRUE(app->cm->Processintent->isEnabled());
    // PROCESS with no profile must show its message rather than draw.
    app->cm->Button2->click();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"No profile loaded: nothing to render"});

    LoadProfileFile(PrinterProfile());
    // The expected picture is rendered from the same serialised bytes the app holds, so each
    // intent's output is compared with a fresh RenderedView of that profile.
    const std::vector<uint8_t> bytes = CurrentProfileBytes(*app->context.workspace.profile);
    for (int intent : {0, 1}) {
        SCOPED_TRACE(intent);
        app->cm->Processintent->setCurrentIndex(intent);
        app->cm->Button2->click();
        Raster expected;
        RenderedView(bytes, intent).Render(app->cm->Image1->raster(), expected);
        EXPECT_EQ(app->cm->Image2->raster(), expected);
    }
}

// show > proof: the picture as it will print, following every edit and, while the generator is
// open, what its controls would build, without changing the profile until Build Table.
TEST_F(AppTest, ProofWindowFollowsEditsAndTheGeneratorsControls) {
    LoadProfileFile(PrinterProfile());
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 20, PatternRgb(40, 20)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    Menu("proof1")->trigger();
    Tproof& proof = *app->proof;
    ASSERT_TRUE(proof.isVisible());
    const std::vector<uint8_t> bytes = CurrentProfileBytes(*app->context.workspace.profile);
    // With no warning colour the proof must equal ProofPicture on the current bytes; `plain` is
    // kept as the reference for the steps below.
    EXPECT_EQ(proof.Image1->raster(),
              ProofPicture(bytes, {}, 0, std::nullopt, app->cm->Image1->raster()).picture);
    EXPECT_EQ(proof.Status->text().toStdString().rfind("the picture (sRGB) as it will print: ", 0),
              0u);
    const Raster plain = proof.Image1->raster();

    // Checking Warning passes kDefaultGamutWarning in place of std::nullopt, so the picture must
    // match that call exactly.
    proof.Warning->setChecked(true);
    EXPECT_EQ(proof.Image1->raster(),
              ProofPicture(bytes, {}, 0, kDefaultGamutWarning, app->cm->Image1->raster()).picture);
    proof.Warning->setChecked(false);

    app->clutgen->show();
    // On the profile base, a saturation spin at 160 must change the proof while the profile bytes
    // stay as loaded.
    app->clutgen->Buildon->setCurrentIndex(1);  // the profile base
    app->clutgen->satSpins[1]->setValue(160);
    EXPECT_NE(proof.Image1->raster(), plain) << "the controls as they would build";
    EXPECT_EQ(CurrentProfileBytes(*app->context.workspace.profile), bytes) << "nothing built yet";

    // Back at 100 the proof must match `plain` again, so this control at 100 leaves the proof as
    // the untouched profile renders it.
    app->clutgen->satSpins[1]->setValue(100);
    EXPECT_EQ(proof.Image1->raster(), plain);
    // A real edit (wiping the B2A output tables) shows in the proof, and undoing it restores
    // `plain`.
    Menu("b2aOutLUT1")->trigger();
    EXPECT_NE(proof.Image1->raster(), plain) << "an edit shows";
    Menu("Undo1")->trigger();
    EXPECT_EQ(proof.Image1->raster(), plain);
}

TEST_F(AppTest, ReportWindowFollowsLoadsEditsAndUndo) {
    WriteLcmsSrgbLutProfile(dir / "srgb.icm", 17);
    LoadProfileFile(dir / "srgb.icm");
    Menu("roundtripreport1")->trigger();
    Treport& report = *app->report;
    ASSERT_TRUE(report.isVisible());
    // Thirty-four characters cover the fixed heading plus the start of the word after it.
    EXPECT_EQ(report.Status->text().toStdString().substr(0, 34),
              "Round trip A2B0 -> B2A0 -> A2B0 th");
    // Column 0 holds the loaded profile's figure and column 1 the current one; after the edit
    // below only column 1 may move.
    const std::string mean = Cell(report.Table, "mean", 0);
    EXPECT_EQ(Cell(report.Table, "mean", 1), mean) << "nothing edited yet";
    EXPECT_EQ(Cell(report.Effect, "all", 0), "0.00");
    EXPECT_EQ(Cell(report.Effect, "all", 1), "0.00");
    // Ten worst colours, sorted by column 3 in descending order; the first must repeat the current
    // maximum from the main table.
    ASSERT_EQ(report.Worst->rowCount(), 10);
    EXPECT_GE(std::stod(report.Worst->item(0, 3)->text().toStdString()),
              std::stod(report.Worst->item(9, 3)->text().toStdString()))
        << "largest first";
    EXPECT_EQ(report.Worst->item(0, 3)->text().toStdString(), Cell(report.Table, "max", 1));
    EXPECT_EQ(report.Histogram->raster().width, kPlotWidth);
    EXPECT_EQ(report.Neutrals->raster().width, kPlotWidth);

    toolkit.messages.clear();
    Menu("b2aOutLUT1")->trigger();  // resets the square-root curves: colours come back wrong
    // The loaded column must keep its exact text, while the current mean rises by more than 2.
    EXPECT_EQ(Cell(report.Table, "mean", 0), mean);
    EXPECT_GT(std::stod(Cell(report.Table, "mean", 1)), std::stod(mean) + 2);
    EXPECT_GT(std::stod(Cell(report.Effect, "all", 0)), 2);
    // The current column of the "all" effect row must be at least the loaded column's.
    EXPECT_GE(std::stod(Cell(report.Effect, "all", 1)), std::stod(Cell(report.Effect, "all", 0)));

    // Undo must restore the current mean to the very same string, not merely a close value.
    Menu("Undo1")->trigger();
    EXPECT_EQ(Cell(report.Table, "mean", 1), mean);

    app->clutgen->show();
    app->clutgen->Button1->click();  // Build Table: a new CLUT, new figures
    EXPECT_NE(Cell(report.Table, "mean", 1), mean);
    EXPECT_GT(std::stod(Cell(report.Effect, "all", 0)), 0);

    // A profile Little CMS refuses: its message, no figures; the rest works as before.
    WriteBytes(dir / "ours.icm", BuildLutProfile({}, {}));
    // BuildLutProfile({}, {}) gives a profile Little CMS will not open; the report must clear its
    // tables and show the library's refusal.
    LoadProfileFile(dir / "ours.icm");
    EXPECT_EQ(report.Status->text().toStdString().rfind("Little CMS cannot open this profile: ", 0),
              0u);
    EXPECT_EQ(report.Table->rowCount(), 0);
    EXPECT_EQ(report.Worst->rowCount(), 0);
    // The pixel check still writes its usual four log lines, so the refusal leaves the main window
    // working.
    app->cm->Button3->click();
    EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(AppTest, UndoAndRedoNameTheirStepAndRestoreTheSavedBytes) {
    // A 9-point grid, so Build Table below logs 9^3 nodes.
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 9});
    LoadProfileFile(dir / "p.icm");
    QAction* undo = Menu("Undo1");
    QAction* redo = Menu("Redo1");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(redo->shortcut(), QKeySequence("Ctrl+Shift+Z"));

    // The slice and curve views are opened first and their rasters captured, so the test can tell
    // whether they redraw after each step and return after undo.
    Menu("slice1")->trigger();
    const Raster sliceBefore = app->slice->Image1->raster();
    Menu("clutb2a1")->trigger();  // the B2A input curves
    const Raster curvesBefore = app->curve->Image1->raster();
    Menu("b2aInLUT1")->trigger();
    EXPECT_NE(app->curve->Image1->raster(), curvesBefore) << "the curves follow the wipe";
    app->clutgen->show();
    app->clutgen->Button1->click();  // Build Table
    EXPECT_EQ(LogLines().back(), "B2A0 CLUT rebuilt: 9^3 nodes");
    // The undo action's text names the most recent step; after one undo it names the step before,
    // and redo names the step just undone.
    EXPECT_EQ(undo->text(), "Undo Build Table");
    EXPECT_NE(app->slice->Image1->raster(), sliceBefore) << "the slice follows the edit";

    undo->trigger();
    EXPECT_EQ(undo->text(), "Undo wipe b2a In LUT");
    EXPECT_EQ(redo->text(), "Redo Build Table");
    // The second undo empties the history and must leave both views exactly as first drawn.
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(app->slice->Image1->raster(), sliceBefore);
    EXPECT_EQ(app->curve->Image1->raster(), curvesBefore);

    toolkit.saveAnswers.push_back((dir / "undone.icm").string());
    Menu("Save1")->trigger();
    // Saving after undoing every edit must write the loaded file byte for byte.
    EXPECT_EQ(ReadBytes(dir / "undone.icm"), ReadBytes(dir / "p.icm"))
        << "edits and their undo leave no trace";

    // Two redos reapply both steps; redo then has nothing left.
    redo->trigger();
    redo->trigger();
    EXPECT_FALSE(redo->isEnabled());
    LoadProfileFile(dir / "p.icm");
    EXPECT_FALSE(undo->isEnabled()) << "loading a profile clears the history";
}

TEST_F(AppTest, SavingAnEditOfSharedDataAsksFirst) {
    // A small B2A0 (3 grid points, 4 table entries) is the data B2A0 and B2A1 will share.
    const Bytes b2a =
        EncodeLutTag(WithPatternValues({.gridPoints = 3, .inEntries = 4, .outEntries = 4}));
    // B2A1 starts as 8 zero bytes; its directory entry is pointed at B2A0's data below.
    Bytes profile = BuildProfile(
        {{"A2B0", EncodeLutTag(WithPatternValues({}))}, {"B2A0", b2a}, {"B2A1", Bytes(8, 0)}});
    // In an ICC tag directory each entry holds a signature, offset and size as big-endian 32-bit
    // words, so +4 and +8 copy B2A0's offset and size into B2A1's entry.
    PutBE32(profile, DirectoryEntry(2) + 4, GetBE32(profile, DirectoryEntry(1) + 4));
    PutBE32(profile, DirectoryEntry(2) + 8, GetBE32(profile, DirectoryEntry(1) + 8));
    WriteBytes(dir / "shared.icm", profile);
    LoadProfileFile(dir / "shared.icm");
    Menu("details1")->trigger();
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "B2A0 shares its data with B2A1"), lines.end());

    // Nothing edited: no question.
    toolkit.saveAnswers.push_back((dir / "plain.icm").string());
    // An unedited profile saves with no question, even though its data is shared.
    Menu("Save1")->trigger();
    EXPECT_TRUE(toolkit.proceedQuestions.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "plain.icm"));

    Menu("b2aInLUT1")->trigger();
    Menu("Save1")->trigger();  // answered with Cancel
    // Exactly one question, naming both tags, is asked before the save dialog.
    ASSERT_EQ(toolkit.proceedQuestions.size(), 1u);
    EXPECT_EQ(toolkit.proceedQuestions[0],
              "B2A0 shares its data with B2A1: saving changes that intent too.");
    // Only the first save's dialog exists: the cancelled save never reached its own dialog.
    EXPECT_TRUE(toolkit.saveDialogs.size() == 1) << "Cancel ends the save before its dialog";

    toolkit.proceedAnswers.push_back(true);
    toolkit.saveAnswers.push_back((dir / "edited.icm").string());
    Menu("Save1")->trigger();
    const Bytes saved = ReadBytes(dir / "edited.icm");
    // Same size, and every byte up to the end of the three-entry directory unchanged, so both
    // entries still give one offset.
    ASSERT_EQ(saved.size(), profile.size());
    EXPECT_TRUE(std::equal(profile.begin(), profile.begin() + DirectoryEntry(3), saved.begin()))
        << "the layout stays: both entries still point at the one table";
}

TEST_F(AppTest, AFileOnTheCommandLineOpensAsItsButtonWouldOpenIt) {
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 100, 50, PatternRgb(100, 50)));
    app->OpenFromCommandLine({(dir / "p.icm").string()});
    // The label shows the path exactly as given.
    EXPECT_EQ(app->cm->Profname->text().toStdString(), "Profile - " + (dir / "p.icm").string());
    app->OpenFromCommandLine({(dir / "photo.bmp").string()});
    // A 100 x 50 picture shows 400 wide, as it does when opened through Button1.
    EXPECT_EQ(app->cm->Image1->raster().width, 400);
    EXPECT_TRUE(toolkit.openDialogs.empty()) << "no dialog for a file given on the command line";
    // An empty argument list must return without opening anything.
    app->OpenFromCommandLine({});
}

}  // namespace
}  // namespace huecast::app::test

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

// The pair chooser: the records, the wipes and undo follow it, and leaving a pair keeps its
// edits in the profile.
TEST_F(AppTest, TheChosenPairIsWhatEveryCommandWorksOn) {
    // The two pairs differ in grid and input entries (4 against 8), so inEntries shows which pair
    // the store holds.
    const Bytes perceptual = EncodeLutTag(WithPatternValues({.gridPoints = 2, .inEntries = 4}));
    const Bytes colorimetric = EncodeLutTag(WithPatternValues({.gridPoints = 3, .inEntries = 8}));
    WriteBytes(dir / "two.icm", BuildProfile({{"A2B0", perceptual},
                                              {"B2A0", perceptual},
                                              {"A2B1", colorimetric},
                                              {"B2A1", colorimetric}}));
    LoadProfileFile(dir / "two.icm");
    ProfileStore& store = *app->context.workspace.profile;
    // The pair-0 record is copied before switching, to check later that the wipe left it alone.
    const auto pair0 = std::make_unique<LutRecord>(store.b2a);

    // Choosing pair 1 sets the store's intent and moves the intent choosers of the rendered view,
    // the proof and the report with it.
    app->cm->Intentpair->setCurrentIndex(1);
    EXPECT_EQ(store.intent, 1);
    EXPECT_EQ(store.b2a.inEntries, 8);
    EXPECT_EQ(app->cm->Processintent->currentIndex(), 1) << "the rendered view follows";
    EXPECT_EQ(app->proof->Intent->currentIndex(), 1);
    EXPECT_EQ(app->report->Intent->currentIndex(), 1);
    auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Process Clut B2A1"), lines.end());

    Menu("b2aInLUT1")->trigger();
    // After an identity wipe of 8 entries the last one, index 7, is 65535.
    EXPECT_EQ(store.b2a.inTable[0][7], 65535);
    lines = LogLines();
    EXPECT_EQ(lines.back(), "B2A1 input tables wiped to the identity (8 entries each)");

    app->cm->Intentpair->setCurrentIndex(0);
    // Back on pair 0: its 4 entries and its first input table match the copy taken before the
    // wipe.
    EXPECT_EQ(store.b2a.inEntries, 4);
    EXPECT_TRUE(std::equal(store.b2a.inTable[0].begin(), store.b2a.inTable[0].begin() + 4,
                           pair0->inTable[0].begin()))
        << "B2A0 was not wiped";
    EXPECT_TRUE(app->cm->isWindowModified()) << "B2A1's edit is still unsaved";

    // Undo goes back to the pair the wipe was made on, and takes it back there.
    Menu("Undo1")->trigger();
    EXPECT_EQ(app->cm->Intentpair->currentIndex(), 1);
    EXPECT_EQ(store.b2a.inEntries, 8);
    // Entry 7 is no longer 65535: undo brought back pair 1's table, and the window is no longer
    // modified.
    EXPECT_NE(store.b2a.inTable[0][7], 65535);
    EXPECT_FALSE(app->cm->isWindowModified());

    // A pair the profile lacks: the wipe says why and changes nothing.
    app->cm->Intentpair->setCurrentIndex(2);
    toolkit.messages.clear();
    Menu("a2bInLUT1")->trigger();
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0], "A2B2 not found in the tag directory, nothing to wipe");
}

}  // namespace
}  // namespace huecast::app
