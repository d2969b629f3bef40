// What a desktop user expects of the windows: the title names the profile and marks unsaved
// edits, which are never dropped without asking; undo, redo and quit from every window; the
// load commands in the File menu; a read-only log that takes dropped files; readable recent
// paths; file names that are not UTF-8.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "AppTest.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

// Both profiles are written before each test with 5 grid points, so a test can load one and then
// switch to the other.
class DesktopTest : public AppTest {
  protected:
    DesktopTest() {
        WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
        WriteLcmsSrgbLutProfile(dir / "q.icm", 5);
    }
    // This is the raw window title, so Qt's [*] placeholder appears literally in the expected
    // strings.
    std::string Title() { return app->cm->windowTitle().toStdString(); }
    bool Modified() { return app->cm->isWindowModified(); }
    // The tests treat one trigger of this action as a single undoable edit that marks the window
    // modified.
    void Edit() { Menu("b2aOutLUT1")->trigger(); }
};

TEST_F(DesktopTest, TheTitleNamesTheProfileAndMarksUnsavedEdits) {
    EXPECT_EQ(Title(), "color space tester - HueCast");
    LoadProfileFile(dir / "p.icm");
    // The [*] marker is drawn only while the window is modified; the title text contains it either
    // way.
    EXPECT_EQ(Title(), "p.icm[*] - color space tester - HueCast");
    EXPECT_FALSE(Modified());
    Edit();
    EXPECT_TRUE(Modified());
    Menu("Undo1")->trigger();
    // Undo back to the loaded state clears the mark, so the flag follows the undo position rather
    // than whether anything was ever edited.
    EXPECT_FALSE(Modified()) << "back where it was loaded";
    Menu("Redo1")->trigger();
    EXPECT_TRUE(Modified());
    toolkit.saveAnswers.push_back((dir / "saved.icm").string());
    Menu("Save1")->trigger();
    EXPECT_FALSE(Modified());
    // unsavedQuestions records every question asked; it stays empty for load, edit, undo, redo and
    // save done in this order.
    EXPECT_TRUE(toolkit.unsavedQuestions.empty()) << "nothing asked while nothing would go";
}

// Loading another profile, closing and quitting with unsaved edits ask Save / Discard / Cancel.
TEST_F(DesktopTest, UnsavedEditsAreNeverDroppedWithoutAsking) {
    // Every question starts the same way and ends with what would drop the edits.
    const std::string question = "p.icm has unsaved edits. Save them before ";
    LoadProfileFile(dir / "p.icm");
    Edit();
    const std::string loaded = app->cm->Profname->text().toStdString();

    // Cancel leaves the old profile loaded, its name shown and its mark set.
    toolkit.unsavedAnswers = {UnsavedAnswer::kCancel};
    LoadProfileFile(dir / "q.icm");
    EXPECT_EQ(toolkit.unsavedQuestions.back(), question + "loading another profile?");
    EXPECT_EQ(app->cm->Profname->text().toStdString(), loaded);
    EXPECT_TRUE(Modified());

    // Shown first so that isVisible tells whether Quit really closed the window.
    app->cm->show();
    toolkit.unsavedAnswers = {UnsavedAnswer::kCancel};
    Menu("Quit1")->trigger();
    EXPECT_EQ(toolkit.unsavedQuestions.back(), question + "closing?");
    EXPECT_TRUE(app->cm->isVisible());

    // Save, with the save dialog cancelled: nothing is saved, so the window stays.
    toolkit.unsavedAnswers = {UnsavedAnswer::kSave};
    // No save answer is queued, so the save dialog is cancelled, nothing is written, and close
    // returns false.
    EXPECT_FALSE(app->cm->close());
    EXPECT_TRUE(app->cm->isVisible());

    // Save, then the load goes on.
    toolkit.unsavedAnswers = {UnsavedAnswer::kSave};
    // Save with a path queued writes the edited profile to kept.icm before q.icm loads.
    toolkit.saveAnswers.push_back((dir / "kept.icm").string());
    LoadProfileFile(dir / "q.icm");
    EXPECT_TRUE(std::filesystem::exists(dir / "kept.icm"));
    EXPECT_EQ(Title(), "q.icm[*] - color space tester - HueCast");

    Edit();
    toolkit.unsavedAnswers = {UnsavedAnswer::kDiscard};
    // Discard lets close return true without writing anything.
    EXPECT_TRUE(app->cm->close());
    EXPECT_FALSE(app->cm->isVisible());
}

TEST_F(DesktopTest, UndoRedoAndQuitKeysWorkFromEveryWindow) {
    LoadProfileFile(dir / "p.icm");
    app->cm->show();
    app->clutgen->show();
    app->clutgen->Button1->click();  // Build Table: the generator window keeps the focus
    app->clutgen->activateWindow();
    // Both calls and the event pass are needed to make the generator the active window; the assert
    // stops the test if it still is not.
    QApplication::setActiveWindow(app->clutgen.get());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), app->clutgen.get());
    // The log line shows that Ctrl+Z pressed in the generator reached the shared undo.
    QTest::keyClick(app->clutgen.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LogLines().back(), "Undo Build Table");
    QTest::keyClick(app->clutgen.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(LogLines().back(), "Redo Build Table");
    // Queued in case quitting asks about unsaved edits; Discard lets Ctrl+Q from the generator
    // close the main window.
    toolkit.unsavedAnswers = {UnsavedAnswer::kDiscard};
    QTest::keyClick(app->clutgen.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app->cm->isVisible());
}

TEST_F(DesktopTest, TheFileMenuLoadsProfilesAndImages) {
    toolkit.openAnswers.push_back((dir / "p.icm").string());
    Menu("Loadprofile1")->trigger();
    // A tag count appears only once the profile chosen in the menu's open dialog has loaded.
    EXPECT_EQ(app->cm->tagcntLab->text(), "Tag Count = 2");
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 8, 6, PatternRgb(8, 6)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    Menu("LoadImage1")->trigger();
    // The 8 x 6 picture is shown scaled to 400 pixels wide.
    EXPECT_EQ(app->cm->Image1->raster().width, 400);
}

TEST_F(DesktopTest, TheLogIsReadOnlyAndAFileDroppedOnItLoads) {
    EXPECT_TRUE(app->textform->Memo1->isReadOnly());
    EXPECT_EQ(app->textform->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The drop only counts if the enter event is accepted first, so the same data is sent to both.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "p.icm").string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app->textform.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app->textform.get(), &drop);
    // Lets any work queued by the drop run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(app->cm->tagcntLab->text(), "Tag Count = 2");
    EXPECT_EQ(LogLines().back(), "done");
}

TEST_F(DesktopTest, OpenRecentCutsLongPathsAndKeepsTheWholeOneAsTip) {
    // Twelve folder names of 40 characters each make a path far longer than a menu item may show.
    std::filesystem::path deep = dir.path();
    for (int i = 0; i < 12; ++i)
        deep /= std::string(40, char('a' + i));
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(dir / "p.icm", deep / "p.icm");
    LoadProfileFile(deep / "p.icm");
    QMenu* recent = Find<QMenu>(app->cm.get(), "OpenRecent1");
    // The menu fills its items when it is about to show, so the signal is emitted by hand.
    emit recent->aboutToShow();
    QAction* first = recent->actions().first();
    EXPECT_LT(first->text().size(), 100);
    // U+2026 is the ellipsis marking where the long path was cut.
    EXPECT_TRUE(first->text().contains(QChar(0x2026))) << first->text().toStdString();
    // The status tip keeps the whole path, and triggering the item still loads it.
    EXPECT_EQ(first->statusTip().toStdString(), (deep / "p.icm").string());
    first->trigger();
    EXPECT_EQ(app->cm->Profname->text().toStdString(), "Profile - " + (deep / "p.icm").string());
}

TEST_F(DesktopTest, ANameThatIsNotUtf8OpensFromTheCommandLine) {
    // A single 0xE9 byte is not valid UTF-8 on its own, so the name cannot be read as UTF-8 text.
    const std::string name = (dir / "caf\xe9.icm").string();
    std::filesystem::copy_file(dir / "p.icm", name);
    app->OpenFromCommandLine({name});
    // No box at all means the name reached the loader unchanged.
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{});
    EXPECT_EQ(app->cm->tagcntLab->text(), "Tag Count = 2");
}

}  // namespace
}  // namespace huecast::app
