#include <gtest/gtest.h>

#include <QApplication>

#include "app/Tcm.h"

namespace huecast::app {
namespace {

TEST(MainWindow, StartsCaptionedColorSpaceTester) {
    Tcm window;
    window.show();
    EXPECT_EQ(window.objectName(), "cm");
    EXPECT_TRUE(window.windowTitle().startsWith("color space tester"));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace huecast::app

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
