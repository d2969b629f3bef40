// The generator's gamma field while the user types into it: the previews wait for a number,
// and a gamma of 0 is refused with one box that names the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include "AppTest.h"

namespace huecast::app {
namespace {

using test::AppTest;

class GammaTest : public AppTest {
  protected:
    GammaTest() {
        app->cm->Button5->click();
        // As a real box does, each box takes the focus from the field, which clamps its text.
        toolkit.whileMessageShown = [this](const std::string&) {
            QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(gen.Spingamma, &focusOut);
        };
    }

    struct Previews {
        Raster gray, saturation, hue;
        bool operator==(const Previews&) const = default;
    };
    Previews Shown() const {
        return {gen.GrayBalanceImage->raster(), gen.Image1->raster(), gen.Image2->raster()};
    }

    // Empties the field with the keyboard, then types `keys`, as a user edits it.
    void Retype(const char* keys) {
        QLineEdit* editor = gen.Spingamma->editor();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, keys);
    }

    Tclutgen& gen = *app->clutgen;
};

TEST_F(GammaTest, PreviewsWaitForANumberAndAZeroGammaShowsOneBoxNamingTheField) {
    struct Case {
        const char* keys;
        bool zero;     // one box for the whole edit, previews as they were
        bool redrawn;  // the previews show the new gamma
    };
    const Case cases[] = {
        {"", false, false},   {"x", false, false},  {"-", false, false}, {"x1", false, false},
        {"0", true, false},   {"00", true, false},  {"-0", true, false}, {"150", false, true},
        {"-50", false, true}, {" 90", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.keys + "\"");
        gen.Spingamma->setValue(200);
        const Previews before = Shown();
        toolkit.messages.clear();
        toolkit.informativeTexts.clear();
        toolkit.messageWindows.clear();

        Retype(c.keys);

        if (c.zero) {
            EXPECT_EQ(toolkit.messages,
                      std::vector<std::string>{"Floating point division by zero"});
            EXPECT_EQ(toolkit.informativeTexts, std::vector<std::string>{"Gamma*100 is 0"});
            EXPECT_EQ(toolkit.messageWindows, std::vector<QWidget*>{&gen});
        } else {
            EXPECT_EQ(toolkit.messages, std::vector<std::string>{});
        }
        EXPECT_EQ(Shown() == before, !c.redrawn);
        if (c.redrawn) {
            EXPECT_EQ(app->context.workspace.generator.Spingamma, gen.Spingamma->value());
        }
    }
}

TEST_F(GammaTest, LeavingTheFieldWithoutANumberMakesItZeroWithOneBox) {
    const Previews before = Shown();
    Retype("x");
    EXPECT_TRUE(toolkit.messages.empty());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(gen.Spingamma, &focusOut);
    EXPECT_EQ(gen.Spingamma->editor()->text(), "0");
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Floating point division by zero"});
    EXPECT_EQ(toolkit.informativeTexts, std::vector<std::string>{"Gamma*100 is 0"});
    EXPECT_TRUE(Shown() == before);

    // Build Table refuses the same value the same way, and leaves the table alone.
    toolkit.messages.clear();
    toolkit.informativeTexts.clear();
    const auto clut = app->context.workspace.profile->b2a.clut;
    gen.Button1->click();
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Floating point division by zero"});
    EXPECT_EQ(toolkit.informativeTexts, std::vector<std::string>{"Gamma*100 is 0"});
    EXPECT_TRUE(app->context.workspace.profile->b2a.clut == clut);

    // A number again: the previews follow.
    toolkit.messages.clear();
    Retype("120");
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_FALSE(Shown() == before);
    EXPECT_EQ(app->context.workspace.generator.Spingamma, 120);
}

}  // namespace
}  // namespace huecast::app
