// The wait cursor of the long commands: shown while they work, never over a box that waits for
// the user, and gone when they end, whether they succeed or fail.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <functional>
#include <optional>

#include "AppTest.h"
#include "app/BusyCursor.h"
#include "app/QtToolkit.h"
#include "common/Messages.h"
#include "support/FileSizeLimit.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

// "none" or the shape of the application's override cursor now.
std::string CursorNow() {
    // QApplication's override cursor is null when no BusyCursor is active.
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor)
        return "none";
    return cursor->shape() == Qt::WaitCursor    ? "wait"
           : cursor->shape() == Qt::ArrowCursor ? "arrow"
                                                : "other";
}

Bytes CompressedTiff() {
    TiffDirectory directory = RgbDirectory(4, 4, PatternRgb(4, 4), 4, 3);
    FindField(directory, 259)->values = {5};  // LZW, which the reader refuses with a message
    return BuildTiff(true, {directory});
}

TEST_F(AppTest, LongCommandsShowTheWaitCursorWhileTheyWorkAndAlwaysRestoreIt) {
    std::vector<std::string> atMessages, atLogLines;
    // Records the cursor at the moment each scripted message appears, so the expected strings pair
    // each text with its cursor.
    toolkit.whileMessageShown = [&](const std::string& text) {
        atMessages.push_back(text + " @ " + CursorNow());
    };
    // Records the cursor at every change of the log, to check that logging inside a command
    // happens under the wait cursor.
    QObject::connect(app->textform->Memo1, &QPlainTextEdit::textChanged, app->textform->Memo1,
                     [&] { atLogLines.push_back(CursorNow()); });
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 8, 6, PatternRgb(8, 6)));
    WriteBytes(dir / "lzw.tif", CompressedTiff());
    const std::string folder = dir.path().string();

    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> messages;  // each with the cursor while it was shown
        bool logsWhileBusy;
    };
    // The cases share one application and run in order. Build Table must come before Load profile
    // to get "No profile loaded", and PROCESS, Build Table and Save rely on the profile and image
    // loaded earlier.
    const Case cases[] = {
        {"Build Table without a profile",
         [&] { app->clutgen->Button1->click(); },
         {"CLUT type 0 not supported (No profile loaded) @ wait"},
         false},
        {"Load profile", [&] { LoadProfileFile(dir / "p.icm"); }, {}, true},
        {"Load profile of a missing file",
         [&] { LoadProfileFile(dir / "missing.icm"); },
         {"File not found @ none"},
         false},
        {"Load Image",
         [&] {
             toolkit.openAnswers.push_back((dir / "photo.bmp").string());
             app->cm->Button1->click();
         },
         {},
         false},
        {"Load Image of a TIFF the reader refuses",
         [&] {
             toolkit.openAnswers.push_back((dir / "lzw.tif").string());
             app->cm->Button1->click();
         },
         {std::string(msg::kTiffCompressed) + " @ wait"},
         false},
        {"Load Image of a missing file",
         [&] {
             toolkit.openAnswers.push_back((dir / "missing.bmp").string());
             app->cm->Button1->click();
         },
         {"File not found @ none"},
         false},
        {"PROCESS", [&] { app->cm->Button2->click(); }, {}, false},
        {"Build Table", [&] { app->clutgen->Button1->click(); }, {}, true},
        {"Save",
         [&] {
             toolkit.saveAnswers.push_back((dir / "saved.icm").string());
             Menu("Save1")->trigger();
         },
         {folder + " @ none"},
         true},
        {"Save on a full disk",
         [&] {
             toolkit.saveAnswers.push_back((dir / "full.icm").string());
             // The limit object lives only until this lambda returns, so later cases are not
             // affected by it.
             FileSizeLimit limit(1000);
             Menu("Save1")->trigger();
         },
         {folder + " @ none", folder + " @ none", "Disk full @ none"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        atMessages.clear();
        atLogLines.clear();
        c.run();
        EXPECT_EQ(atMessages, c.messages);
        if (c.logsWhileBusy) {
            // Asserting first means a case that logs nothing fails here, instead of passing the
            // comparison on an empty vector.
            ASSERT_FALSE(atLogLines.empty());
            EXPECT_EQ(atLogLines, std::vector<std::string>(atLogLines.size(), "wait"));
        }
        // Checked after every case, the failing ones included: the override cursor must be gone.
        EXPECT_EQ(CursorNow(), "none");
    }
    EXPECT_FALSE(app->cm->Image2->raster().empty());
}

TEST(BusyCursor, IsRestoredWhenTheCommandThrows) {
    try {
        // The BusyCursor is destroyed while the exception unwinds, before the catch block runs, so
        // the cursor is already restored at the check below.
        const BusyCursor busy;
        EXPECT_EQ(CursorNow(), "wait");
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CursorNow(), "none");
}

TEST(QtToolkit, BoxesShowTheNormalPointerOverABusyCommand) {
    QWidget mainWindow;
    QtToolkit toolkit;
    toolkit.SetWindows(&mainWindow, nullptr);
    QObject context;
    std::string whileShown;
    // The queued call runs only once an event loop turns, here the modal loop of the box that
    // ShowMessage opens. It reads the cursor over the box, then accepts the box so ShowMessage
    // returns. Without a box, whileShown stays empty and the test fails.
    QMetaObject::invokeMethod(
        &context,
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            whileShown = CursorNow();
            box->accept();
        },
        Qt::QueuedConnection);
    const BusyCursor busy;
    toolkit.ShowMessage("clut type 2");
    EXPECT_EQ(whileShown, "arrow");
    // Once the box closes, the wait cursor of the surrounding BusyCursor is in force again.
    EXPECT_EQ(CursorNow(), "wait");
}

}  // namespace
}  // namespace huecast::app
