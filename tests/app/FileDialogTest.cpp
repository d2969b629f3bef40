// What the file dialogs offer: the filters of each command's dialog, and how the toolkit turns
// the "name|pattern|name|pattern" form into Qt's filter text.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QRegularExpression>
#include <functional>

#include "AppTest.h"
#include "app/QtToolkit.h"
#include "imagefile/ImageFormats.h"

namespace huecast::app {
namespace {

using test::AppTest;

// Each name|pattern pair becomes "name (pattern)", pairs are joined with ";;", an empty filter
// stays empty, and a trailing name without a pattern is dropped.
TEST(QtFilter, TurnsNamePatternPairsIntoQtFilters) {
    const std::pair<std::string, QString> cases[] = {
        {"", ""},
        {"ini|*.ini", "ini (*.ini)"},
        {"ICC profiles|*.icm *.icc *.ICM *.ICC|All files|*",
         "ICC profiles (*.icm *.icc *.ICM *.ICC);;All files (*)"},
        {"zip|*.zip|dangling", "zip (*.zip)"},
    };
    for (const auto& [filter, qt] : cases)
        EXPECT_EQ(QtFilter(filter), qt) << filter;
}

// With no answer queued each dialog is cancelled; the spec it was opened with is read from the
// last entry of openDialogs or saveDialogs.
TEST_F(AppTest, EachCommandsDialogOffersItsFilters) {
    struct Case {
        const char* command;
        std::function<void()> run;
        std::function<const FileDialogSpec&()> dialog;
        std::string filter, defaultExtension;
    };
    const Case cases[] = {
        {"Load profile",
         [&] { app->cm->Button4->click(); }, [&]() -> auto& {return toolkit.openDialogs.back();
}
, "ICC profiles|*.icm *.icc *.ICM *.ICC|All files|*", "icm"
}  // namespace
, {"Load Image",
   [&] { app->cm->Button1->click(); }, [&]() -> auto& {return toolkit.openDialogs.back();
}  // namespace huecast::app
,
    "All images|*.[bB][mM][pP] *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[jJ][pP][eE] *.[pP][nN][gG] "
    "*.[tT][iI][fF] *.[tT][iI][fF][fF]|bitmap|*.bmp|jpeg|*.jpg|Ping|*.png|Tif|*.tif|All files|*",
    "jpg"
}
, {"Load Settings",
   [&] { app->clutgen->Button2->click(); }, [&]() -> auto& {return toolkit.openDialogs.back();
}
, "ini|*.ini", "ini"
}
, {"Save Settings",
   [&] { app->clutgen->Button3->click(); }, [&]() -> auto& {return toolkit.saveDialogs.back();
}
, "ini|*.ini", "ini"
}
,
}
;
for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    c.run();  // cancelled
    // Called after run, so back() is the dialog this command just opened.
    EXPECT_EQ(c.dialog().filter, c.filter);
    EXPECT_EQ(c.dialog().defaultExtension, c.defaultExtension);
}
}

// The "All images" filter as Qt's dialog reads it: every name Load Image reads, in any letter
// case, and nothing else.
TEST(ImageDialogFilter, AllImagesMatchesEveryReadableNameInAnyCase) {
    // The filter goes through QtFilter and is then parsed back by QFileDialog, so the patterns
    // checked are those Qt itself reads.
    const QString filter = QtFilter("All images|" + AllImagesPattern());
    // From "All images (...)" this keeps the text after the first '(', drops the closing ')', and
    // splits it on spaces into single patterns.
    const QStringList patterns = QFileDialog(nullptr, "", "", filter)
                                     .nameFilters()
                                     .first()
                                     .section('(', 1)
                                     .chopped(1)
                                     .split(' ');
    // The converted wildcard must match the whole name, which is why "a.bmpx" fails.
    auto matches = [&](const QString& name) {
        for (const QString& p : patterns)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                    .match(name)
                    .hasMatch())
                return true;
        return false;
    };
    for (const char* name :
         {"a.bmp", "a.BMP", "a.Jpeg", "a.JPE", "a.jpg", "a.PnG", "a.tiff", "a.TIF", "a.tIfF"})
        EXPECT_TRUE(matches(name)) << name;
    // "jpg" has no dot, so it matches no "*.ext" pattern.
    for (const char* name : {"a.gif", "a.icm", "a.bmpx", "jpg"})
        EXPECT_FALSE(matches(name)) << name;
}

}  // namespace
}  // namespace huecast::app
