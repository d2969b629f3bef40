// Save Image at Full Size (main window) and the proof's Save at full size: the picture as it was
// read, through the chosen view, band by band, with a progress dialog that can stop it.
#include <gtest/gtest.h>

#include <QPushButton>

#include "AppTest.h"
#include "app/Tproof.h"
#include "color/ProcessImage.h"
#include "common/MessageSink.h"
#include "common/Messages.h"
#include "engine/Proof.h"
#include "engine/RenderedView.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/LoadImage.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"

namespace huecast::app {
namespace {

using namespace huecast::test;
using test::AppTest;

class FullSizeSaveTest : public AppTest {
  protected:
    // A picture larger than the 400 x 400 box, so that the shown one is not the saved one.
    void LoadLargePicture() {
        WriteBytes(dir / "photo.bmp", BuildBmp(24, 523, 611, PatternRgb(523, 611)));
        toolkit.openAnswers.push_back((dir / "photo.bmp").string());
        app->cm->Button1->click();
        ASSERT_EQ(app->context.workspace.source.width, 523);
    }
    Raster ReadBack(const std::filesystem::path& path) {
        Raster raster;
        MessageList messages;
        LoadRasterFromFile(path, raster, messages);
        return raster;
    }
};

// Each view at full size gives what that view gives on the whole picture at once.
TEST_F(FullSizeSaveTest, EachViewWritesTheWholePictureAsThatViewShowsIt) {
    LoadProfileFile(PrinterProfile());
    LoadLargePicture();
    const Workspace& ws = app->context.workspace;
    const Raster& source = ws.source;
    const std::vector<uint8_t> bytes = CurrentProfileBytes(*ws.profile);

    // The tester, on a copy of the registers: the pixel test's stay as they were.
    const ColorRegisters before = ws.registers;
    toolkit.saveAnswers.push_back((dir / "tester.png").string());
    Menu("SaveImageFull1")->trigger();
    ColorRegisters registers = before;
    Raster tester;
    ProcessRaster(registers,
                  {ws.profile->a2b, app->cm->A2BStages(), ws.profile->b2a, app->cm->B2AStages()},
                  source, tester);
    EXPECT_EQ(ReadBack(dir / "tester.png"), tester);
    EXPECT_EQ(ws.registers.DevRGB, before.DevRGB);

    app->cm->Processview->setCurrentIndex(1);
    app->cm->Processintent->setCurrentIndex(1);
    toolkit.saveAnswers.push_back((dir / "rendered.tif").string());
    Menu("SaveImageFull1")->trigger();
    Raster rendered;
    RenderedView(bytes, 1).Render(source, rendered);
    EXPECT_EQ(ReadBack(dir / "rendered.tif"), rendered);

    Menu("proof1")->trigger();
    app->proof->Intent->setCurrentIndex(1);
    app->proof->Warning->setChecked(true);
    toolkit.saveAnswers.push_back((dir / "proof.bmp").string());
    app->proof->SaveFull->click();
    EXPECT_EQ(ReadBack(dir / "proof.bmp"),
              ProofPicture(bytes, {}, 1, kDefaultGamutWarning, source).picture);
    EXPECT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
}

TEST_F(FullSizeSaveTest, CancellingKeepsTheOldFileAndNothingToSaveIsSaid) {
    Menu("SaveImageFull1")->trigger();
    app->proof->SaveFull->click();
    ASSERT_EQ(toolkit.messages.size(), 2u);
    EXPECT_EQ(toolkit.messages[0], msg::kNoImageToSave);
    EXPECT_EQ(toolkit.messages[1], msg::kNoImageToSave);
    EXPECT_TRUE(toolkit.saveDialogs.empty());

    LoadProfileFile(PrinterProfile());
    LoadLargePicture();
    WriteBytes(dir / "old.png", Bytes{1, 2, 3});
    for (const int view : {0, 1}) {
        app->cm->Processview->setCurrentIndex(view);
        toolkit.cancelProgressAfterUpdates = 2;
        toolkit.saveAnswers.push_back((dir / "old.png").string());
        Menu("SaveImageFull1")->trigger();
        EXPECT_EQ(ReadBytes(dir / "old.png"), (Bytes{1, 2, 3})) << view;
    }
    toolkit.saveAnswers.push_back((dir / "old.png").string());
    app->proof->SaveFull->click();
    EXPECT_EQ(ReadBytes(dir / "old.png"), (Bytes{1, 2, 3}));
    EXPECT_EQ(toolkit.messages.size(), 2u) << "a cancelled save says nothing";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind(".huecast-", 0), 0u)
            << "a temporary file is left: " << entry.path();
}

}  // namespace
}  // namespace huecast::app
