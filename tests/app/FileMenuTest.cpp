// File > Open Recent and File > Save Image... on the real main window. The recent list lives in
// the test's own settings folder (see AppTest), never in the user's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QMenu>

#include "AppTest.h"
#include "app/RecentProfiles.h"
#include "common/Messages.h"
#include "imagefile/LoadImage.h"
#include "imagefile/QtImageDecoder.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

// WithRecentFirst puts the loaded path at the front, removes any earlier entry for the same file,
// and keeps at most eight.
TEST(WithRecentFirst, PutsTheNewestFirstOnceAndKeepsEight) {
    const QStringList eight = {"/p/1.icm", "/p/2.icm", "/p/3.icm", "/p/4.icm",
                               "/p/5.icm", "/p/6.icm", "/p/7.icm", "/p/8.icm"};
    struct Case {
        const char* name;
        QStringList recent;
        QString loaded;
        QStringList expected;
    };
    const Case cases[] = {
        {"first", {}, "/p/a.icm", {"/p/a.icm"}},
        {"new", {"/p/1.icm"}, "/p/a.icm", {"/p/a.icm", "/p/1.icm"}},
        {"again",
         {"/p/1.icm", "/p/2.icm", "/p/3.icm"},
         "/p/3.icm",
         {"/p/3.icm", "/p/1.icm", "/p/2.icm"}},
        {"same file, other spelling",
         {"/p/1.icm", "/p/2.icm"},
         "/p/x/../2.icm",
         {"/p/2.icm", "/p/1.icm"}},
        {"ninth", eight, "/p/9.icm", QStringList{"/p/9.icm"} + eight.mid(0, 7)},
        {"again when full", eight, "/p/8.icm", QStringList{"/p/8.icm"} + eight.mid(0, 7)},
    };
    // The "other spelling" case expects /p/2.icm, so /p/x/../2.icm is normalised before comparing
    // and storing; "ninth" drops /p/8.icm, the oldest; "again when full" moves /p/8.icm to the
    // front and leaves 1 to 7 behind it.
    for (const Case& c : cases)
        EXPECT_EQ(WithRecentFirst(c.recent, c.loaded), c.expected) << c.name;
}

class FileMenuTest : public AppTest {
  protected:
    // The submenu is looked up by its object name on the main window.
    QMenu* Recent() { return Find<QMenu>(app->cm.get(), "OpenRecent1"); }
    // The recent items as the menu shows them when it opens.
    QStringList RecentItems() {
        // The items are built when the menu is about to show, so the signal is emitted before they
        // are read.
        emit Recent()->aboutToShow();
        QStringList items;
        for (QAction* item : Recent()->actions())
            items << item->text();
        return items;
    }
    // Gives dir/pN.icm, for example dir/p3.icm for n = 3.
    std::string Profile(int n) {
        std::string name = "p";
        name += std::to_string(n);
        name += ".icm";
        return (dir / name).string();
    }
    // Items read "&N path" with N counting from 1; the & makes the digit the item's keyboard
    // shortcut.
    QString Item(int position, int n) {
        return QString("&%1 %2").arg(position).arg(QString::fromStdString(Profile(n)));
    }
};

TEST_F(FileMenuTest, OpenRecentListsTheLastEightProfilesNewestFirstAcrossRuns) {
    // With no remembered profiles the submenu is disabled and empty.
    EXPECT_FALSE(Recent()->isEnabled());
    EXPECT_EQ(RecentItems(), QStringList{});
    // One profile is written and copied eight times: identical contents under nine distinct paths.
    WriteLcmsLutProfile(Profile(1), {.gridPoints = 3});
    for (int n = 2; n <= 9; ++n)
        std::filesystem::copy_file(Profile(1), Profile(n));
    // Nine loads into eight places: 1 falls off, leaving 9 down to 2.
    for (int n = 1; n <= 9; ++n)
        LoadProfileFile(Profile(n));
    LoadProfileFile(dir / "missing.icm");  // a failed load is not remembered
    // Loading 5 again moves it to the front: 5, 9, 8, 7, 6, 4, 3, 2.
    LoadProfileFile(Profile(5));

    const QStringList expected = {Item(1, 5), Item(2, 9), Item(3, 8), Item(4, 7),
                                  Item(5, 6), Item(6, 4), Item(7, 3), Item(8, 2)};
    EXPECT_TRUE(Recent()->isEnabled());
    EXPECT_EQ(RecentItems(), expected);
    // The file holds one path per line, newest first, each line ending in a newline, under the
    // test's own settings folder.
    EXPECT_EQ(ReadText(dir / "user-settings" / "HueCast" / "recent-profiles.txt"),
              Profile(5) + "\n" + Profile(9) + "\n" + Profile(8) + "\n" + Profile(7) + "\n" +
                  Profile(6) + "\n" + Profile(4) + "\n" + Profile(3) + "\n" + Profile(2) + "\n");

    // The next run offers the same list, and an item loads its profile without a dialog.
    app.reset();
    // A fresh app reads the list from that file, so the menu survives the restart.
    app = NewApp();
    EXPECT_EQ(RecentItems(), expected);
    const size_t dialogs = toolkit.openDialogs.size();
    // Recent4 is the fourth item, profile 7; the unchanged dialog count shows it loaded without
    // asking for a file.
    Find<QAction>(app->cm.get(), "Recent4")->trigger();
    EXPECT_EQ(toolkit.openDialogs.size(), dialogs);
    EXPECT_EQ(app->cm->Profname->text().toStdString(), "Profile - " + Profile(7));
    EXPECT_EQ(LogLines().back(), "done");
    // The loaded item moves to the front ahead of 5, and the list stays at eight.
    EXPECT_EQ(RecentItems().mid(0, 2), (QStringList{Item(1, 7), Item(2, 5)}));
    EXPECT_EQ(RecentItems().size(), 8);
}

// The list is written as every file is; where it cannot be, the profile still loads and the
// log says why, and something that is not a file in its place (a FIFO) never blocks the program.
TEST_F(FileMenuTest, AListThatCannotBeKeptNeverStopsALoad) {
    WriteLcmsLutProfile(Profile(1), {.gridPoints = 3});
    const std::filesystem::path list = dir / "user-settings" / "HueCast" / "recent-profiles.txt";
    std::filesystem::create_directories(list.parent_path());
    // A FIFO now sits where the list file goes; the test stops if one cannot be made.
    ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
    app = NewApp();
    // The FIFO yields no remembered profiles, so the submenu stays disabled.
    EXPECT_FALSE(Recent()->isEnabled());
    LoadProfileFile(Profile(1));
    EXPECT_EQ(app->cm->Profname->text().toStdString(), "Profile - " + Profile(1));
    // The failure to keep the list raises no box; it appears only in the log.
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(LogLines().back(), "Open Recent not updated: " + list.string() +
                                     ": Not a regular file: nothing was written");
    // The FIFO is left in place rather than replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(list));
}

TEST_F(FileMenuTest, ARecentProfileThatIsGoneSaysSo) {
    WriteLcmsLutProfile(Profile(1), {.gridPoints = 3});
    LoadProfileFile(Profile(1));
    std::filesystem::remove(Profile(1));
    toolkit.messages.clear();
    // The item outlives its file, and triggering it fails with the same box and detail as a load
    // of a missing file from the dialog.
    Find<QAction>(app->cm.get(), "Recent1")->trigger();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"File not found"});
    EXPECT_EQ(toolkit.informativeTexts.back(), "While loading the profile: " + Profile(1));
}

TEST_F(FileMenuTest, SaveImageWritesTheShownPictureInFourFormats) {
    QAction* saveImage = Menu("SaveImage1");
    // Menu can return nullptr, and the assert stops the test before that is used.
    ASSERT_NE(saveImage, nullptr);
    EXPECT_EQ(saveImage->text(), "Save Image...");
    saveImage->trigger();
    // Without a picture only the message appears; no save dialog opens.
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{msg::kNoImageToSave});
    EXPECT_TRUE(toolkit.saveDialogs.empty());

    WriteBytes(dir / "photo.bmp", BuildBmp(24, 8, 6, PatternRgb(8, 6)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    // A copy of the loaded picture, used to check that processing really changed the shown one.
    const Raster loaded = app->cm->Image1->raster();
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    struct Case {
        const char* name;
        bool process;  // PROCESS before saving
        const char* file;
        const char* format;  // how to read it back; nullptr: nothing may be written
        std::vector<std::string> messages;
    };
    const std::string folder = (dir / "no-such-folder").string();
    const Case cases[] = {
        {"the loaded picture as PNG", false, "loaded.png", "png", {}},
        {"the loaded picture as BMP, extension in capitals", false, "loaded.BMP", "bmp", {}},
        {"the processed picture as PNG", true, "processed.png", "png", {}},
        {"the processed picture as BMP", true, "processed.bmp", "bmp", {}},
        {"the processed picture as TIFF", true, "processed.tif", "tif", {}},
        {"the processed picture as JPEG", true, "processed.jpg", "jpg", {}},
        {"a type not written here",
         true,
         "processed.gif",
         nullptr,
         {"Unsupported image type .gif"}},
        {"into a missing folder", true, "no-such-folder/x.png", nullptr, {"File not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PROCESS needs a loaded profile; the assert makes sure a processed case saves something
        // other than the loaded picture.
        if (c.process) {
            LoadProfileFile(dir / "p.icm");
            app->cm->Button2->click();
            ASSERT_NE(app->cm->Image2->raster(), loaded);
        }
        toolkit.messages.clear();
        toolkit.informativeTexts.clear();
        toolkit.saveAnswers.push_back((dir / c.file).string());
        saveImage->trigger();
        // Every save offers the same four formats, with png as the default extension.
        EXPECT_EQ(toolkit.saveDialogs.back().filter,
                  "Ping|*.png|BitMap|*.bmp|Tiff|*.tif *.tiff|Jpeg|*.jpg *.jpeg");
        EXPECT_EQ(toolkit.saveDialogs.back().defaultExtension, "png");
        EXPECT_EQ(toolkit.messages, c.messages);
        if (c.format) {
            Raster back;
            MessageList readerMessages;
            LoadRasterFromFile(dir / c.file, back, readerMessages);
            // What was written is compared with Image2, the picture on show.
            const Raster& shown = app->cm->Image2->raster();
            // Equal sizes are asserted so the loop below stays within both byte buffers.
            ASSERT_EQ(back.bytes.size(), shown.bytes.size());
            int worst = 0;  // JPEG is lossy; the others come back exactly
            for (size_t i = 0; i < back.bytes.size(); ++i)
                worst = std::max(worst, std::abs(back.bytes[i] - shown.bytes[i]));
            // A JPEG byte may differ by up to 16 from the shown one; every other format must come
            // back byte for byte.
            EXPECT_LE(worst, std::string(c.format) == "jpg" ? 16 : 0);
        } else {
            // A failed save must leave no file behind.
            EXPECT_FALSE(std::filesystem::exists(dir / c.file));
        }
    }
    // After the loop the last detail line is that of the missing-folder case.
    EXPECT_EQ(toolkit.informativeTexts.back(), "While saving the image: " + folder + "/x.png");
}

// The window knows a screen, the command line does not; both write PNGs of 100 dpi, so the
// same picture saved from either is the same file.
TEST_F(FileMenuTest, SaveImageWritesThePngResolutionTheCommandLineWrites) {
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 8, 6, PatternRgb(8, 6)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    toolkit.saveAnswers.push_back((dir / "shown.png").string());
    Menu("SaveImage1")->trigger();
    const Bytes png = ReadBytes(dir / "shown.png");
    const std::string text(png.begin(), png.end());
    // In a PNG, the chunk data begins 4 bytes after its type name; pHYs data is 9 bytes, two
    // 4-byte densities and one unit byte, so bytes at+4 up to at+13 are read.
    const size_t at = text.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    const Bytes expected = {0, 0, 0x0F, 0x61, 0, 0, 0x0F, 0x61, 1};  // 3937 dots per metre, twice
    EXPECT_EQ(Bytes(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                    png.begin() + static_cast<std::ptrdiff_t>(at) + 13),
              expected);
}

}  // namespace
}  // namespace huecast::app
