// Commands that must not lose or misstate anything: a save with nothing loaded, a failed image
// load, a command started by a key while a field holds a typed value, views open across a load.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "AppTest.h"
#include "app/SliceWindow.h"
#include "app/Tcurve.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"
#include "support/TestProfileWriter.h"

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

TEST_F(AppTest, SaveWithoutAProfileAsksNothingAndWritesNothing) {
    WriteBytes(dir / "precious.icm", {'i', 'c', 'c'});
    toolkit.saveAnswers.push_back((dir / "precious.icm").string());
    Menu("Save1")->trigger();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"No profile loaded, nothing to save"});
    EXPECT_TRUE(toolkit.saveDialogs.empty());
    EXPECT_EQ(ReadBytes(dir / "precious.icm"), (Bytes{'i', 'c', 'c'}));
    EXPECT_FALSE(std::filesystem::exists(dir / "savepath.txt"));
}

TEST_F(AppTest, ProcessWithoutAnImageSaysSo) {
    app->cm->Button2->click();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"No image loaded"});
    EXPECT_TRUE(app->cm->Image2->raster().empty());
}

// PROCESS, then a load the reader refuses: both pictures, and so Save Image, stay as they were.
TEST_F(AppTest, AFailedImageLoadChangesNoPicture) {
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    LoadProfileFile(dir / "p.icm");
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 40, 20, PatternRgb(40, 20)));
    toolkit.openAnswers.push_back((dir / "photo.bmp").string());
    app->cm->Button1->click();
    app->cm->Button2->click();
    const Raster shown = app->cm->Image1->raster(), processed = app->cm->Image2->raster();
    ASSERT_NE(shown, processed);

    TiffDirectory lzw = RgbDirectory(8, 4, PatternRgb(8, 4), 4, 3);
    FindField(lzw, 259)->values = {5};
    WriteBytes(dir / "lzw.tif", BuildTiff(true, {lzw}));
    WriteBytes(dir / "cut.bmp", Bytes{'B', 'M', 0, 0});
    const char* refused[] = {"lzw.tif", "cut.bmp", "missing.bmp", "anim.gif"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        toolkit.messages.clear();
        toolkit.openAnswers.push_back((dir / name).string());
        app->cm->Button1->click();
        EXPECT_EQ(toolkit.messages.size(), 1u);
        EXPECT_EQ(toolkit.informativeTexts.back(),
                  "While loading the image: " + (dir / name).string());
        EXPECT_EQ(app->cm->Image1->raster(), shown);
        EXPECT_EQ(app->cm->Image2->raster(), processed);
    }
}

// A command started by its key while the focus is still in a field reads what the field will
// show once clamped, as the button (which takes the focus) does.
TEST_F(AppTest, KeysReadTheFieldsClampedValues) {
    app->cm->show();
    app->cm->activateWindow();
    QApplication::processEvents();
    const std::pair<const char*, const char*> cases[] = {
        {"300", "RGB 65280 0 0"}, {"-5", "RGB 0 0 0"}, {"x", "RGB 0 0 0"}, {"17", "RGB 4352 0 0"}};
    app->cm->Spingreen->setValue(0);
    app->cm->Spinblue->setValue(0);
    for (auto [typed, line] : cases) {
        SCOPED_TRACE(typed);
        app->cm->Spinred->editor()->setFocus();
        app->cm->Spinred->editor()->selectAll();
        QTest::keyClicks(app->cm->Spinred->editor(), typed);
        QTest::keyClick(app->cm.get(), Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(LogLines().front(), line);
        const std::string shown = app->cm->Spinred->editor()->text().toStdString();
        EXPECT_EQ("RGB " + std::to_string(std::stoi(shown) * 256) + " 0 0", line);
    }
}

// The A2B slice and the curve window, open on one profile, draw the next one as soon as it loads.
TEST_F(AppTest, OpenViewsFollowALoad) {
    WriteLcmsLutProfile(dir / "first.icm", {.gridPoints = 5});
    WriteLcmsSrgbLutProfile(dir / "second.icm", 9);
    LoadProfileFile(dir / "first.icm");
    Menu("N2abslice1")->trigger();
    Menu("a2bout1")->trigger();
    const Raster sliceBefore = app->labslice->Image1->raster();
    const Raster curveBefore = app->curve->Image1->raster();

    LoadProfileFile(dir / "second.icm");
    const Raster sliceAfterLoad = app->labslice->Image1->raster();
    const Raster curveAfterLoad = app->curve->Image1->raster();
    EXPECT_NE(sliceAfterLoad, sliceBefore);
    EXPECT_NE(curveAfterLoad, curveBefore);
    // What the views show is what opening them afresh on the second profile draws.
    Menu("N2abslice1")->trigger();
    Menu("a2bout1")->trigger();
    EXPECT_EQ(app->labslice->Image1->raster(), sliceAfterLoad);
    EXPECT_EQ(app->curve->Image1->raster(), curveAfterLoad);
}

}  // namespace
}  // namespace huecast::app
