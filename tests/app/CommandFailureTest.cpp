// The top-level handler: which box a failing command shows, what it says under the standard
// text, and over which window it opens, through the scripted toolkit and through Qt's own boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <functional>

#include "AppTest.h"
#include "app/CommandGuard.h"
#include "app/QtToolkit.h"
#include "common/Errors.h"
#include "support/LcmsProfiles.h"

namespace huecast::app {
namespace {

using huecast::test::WriteLcmsLutProfile;
using test::AppTest;

// Each case runs one failing file command and checks, through the scripted toolkit, every box
// text, the window the last box opened over, and that no command window is left set once the
// command returns.
TEST_F(AppTest, FileFailuresNameTheFileAndWhatTheCommandWasDoing) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> messages;
        std::string informativeText;  // under the last message
        // The window the last box must open over: cm for the main window's commands, clutgen for
        // the generator's.
        QWidget* window;
    };
    // A folder under the test directory that is never created, so any save aimed inside it fails.
    const std::string missingFolder = (dir / "no-such-folder").string();
    const Case cases[] = {
        {"Load profile",
         [&] { LoadProfileFile(dir / "missing.icm"); },
         {"File not found"},
         "While loading the profile: " + (dir / "missing.icm").string(),
         app->cm.get()},
        {"Load Image",
         [&] {
             // The scripted open dialog answers with this path, so the click tries to read a file
             // that was never written.
             toolkit.openAnswers.push_back((dir / "missing.bmp").string());
             app->cm->Button1->click();
         },
         {"File not found"},
         "While loading the image: " + (dir / "missing.bmp").string(),
         app->cm.get()},
        {"Save",
         [&] {
             // A profile is written and loaded first so that Save has something to write.
             WriteLcmsLutProfile(dir / "p.icm", {});
             LoadProfileFile(dir / "p.icm");
             toolkit.saveAnswers.push_back(missingFolder + "/edited.icm");
             // This save raises two boxes, the folder first and the failure second, and only the
             // second carries the detail line.
             Menu("Save1")->trigger();
         },
         {missingFolder, "File not found"},
         "While saving: " + missingFolder + "/edited.icm",
         app->cm.get()},
        {"Load Settings",
         [&] {
             toolkit.openAnswers.push_back((dir / "missing.ini").string());
             app->clutgen->Button2->click();
         },
         {"File not found"},
         "While loading the settings: " + (dir / "missing.ini").string(),
         app->clutgen.get()},
        {"Save Settings",
         [&] {
             toolkit.saveAnswers.push_back(missingFolder + "/settings.ini");
             app->clutgen->Button3->click();
         },
         {"File not found"},
         "While saving the settings: " + missingFolder + "/settings.ini",
         app->clutgen.get()},
        {"an image type that is not read",
         [&] {
             // No file is written at this path, yet the expected message is about the extension
             // rather than a missing file.
             toolkit.openAnswers.push_back((dir / "anim.gif").string());
             app->cm->Button1->click();
         },
         {"Unsupported image type .gif"},
         "While loading the image: " + (dir / "anim.gif").string(),
         app->cm.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the comparisons below see only the boxes of this command.
        toolkit.messages.clear();
        toolkit.informativeTexts.clear();
        toolkit.messageWindows.clear();
        c.run();
        EXPECT_EQ(toolkit.messages, c.messages);
        // One informative text is recorded per box; asserting the count keeps the back() and index
        // reads below within the recorded texts.
        ASSERT_EQ(toolkit.informativeTexts.size(), c.messages.size());
        EXPECT_EQ(toolkit.informativeTexts.back(), c.informativeText);
        // With two messages only index 0 is checked; with one message the loop runs zero times, so
        // only the last box may name the activity and path.
        for (size_t i = 0; i + 1 < c.messages.size(); ++i)
            EXPECT_EQ(toolkit.informativeTexts[i], "");
        EXPECT_EQ(toolkit.messageWindows.back(), c.window);
        // RunCommand sets the command's window for the boxes it raises and must clear it again,
        // even when the command threw.
        EXPECT_EQ(toolkit.CommandWindow(), nullptr) << "the command's window outlived the command";
    }
}

// FileFailureDetail gives "While <activity>: <path>" for a known activity, "File: <path>" for
// kNone, and for an empty path ends the sentence with a full stop instead of a colon.
TEST(FileFailureDetail, NamesTheActivityWhenKnown) {
    struct Case {
        std::string_view activity;
        std::string path, expected;
    };
    const Case cases[] = {
        {activity::kLoadingProfile, "/a/p.icm", "While loading the profile: /a/p.icm"},
        {activity::kSaving, "/a/hack.ICM", "While saving: /a/hack.ICM"},
        {activity::kNone, "/a/p.icm", "File: /a/p.icm"},
        {activity::kSavingSettings, "", "While saving the settings."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileFailureDetail(c.activity, c.path), c.expected) << c.path;
}

// What the next modal box looked like; it is answered from inside its own event loop.
struct SeenBox {
    // Stays false when no QMessageBox was the active modal widget as the queued call ran, so
    // ASSERT_TRUE on it catches a box that never opened.
    bool shown = false;
    QWidget* parent = nullptr;
    QString text, informativeText;
    // Both start at AutoText, so a PlainText reading can only come from the box itself.
    Qt::TextFormat textFormat = Qt::AutoText, informativeFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The call is queued, so it runs only once an event loop spins, which is the modal box's own loop;
// it reads the box while it is open and then closes it. seen is captured by reference and must
// outlive the call.
void AnswerNextBox(QObject* context, SeenBox& seen) {
    QMetaObject::invokeMethod(
        context,
        [&seen] {
            // Anything other than a message box as the active modal widget leaves seen untouched.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.shown = true;
            seen.parent = box->parentWidget();
            seen.text = box->text();
            seen.informativeText = box->informativeText();
            seen.textFormat = box->textFormat();
            // The informative label offers no format getter on the box, so it is found by its
            // object name.
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
                seen.informativeFormat = label->textFormat();
            seen.icon = box->icon();
            // Accepting ends the box's event loop, so the code that opened it goes on.
            box->accept();
        },
        Qt::QueuedConnection);
}

TEST(QtToolkit, BoxesOpenOverTheCommandsWindowWithTheirInformativeTextAsPlainText) {
    QWidget mainWindow, generator;
    mainWindow.setObjectName("cm");
    generator.setObjectName("clutgen");
    QtToolkit toolkit;
    // The main window is the parent used when no command window is set, as the ShowErrorBox half
    // below checks.
    toolkit.SetWindows(&mainWindow, nullptr);
    QObject context;

    SeenBox fromGenerator;
    AnswerNextBox(&context, fromGenerator);
    // The path holds markup; the expected informative text keeps the tags literally and both
    // labels must be plain text, so the markup is shown rather than rendered.
    RunCommand(toolkit, &generator, activity::kLoadingSettings,
               [] { throw IoError("File not found", "/x/<b>bold</b>.ini"); });
    ASSERT_TRUE(fromGenerator.shown);
    // The box opens over the window handed to RunCommand, not over the main window.
    EXPECT_EQ(fromGenerator.parent, &generator);
    EXPECT_EQ(fromGenerator.text, "File not found");
    EXPECT_EQ(fromGenerator.informativeText, "While loading the settings: /x/<b>bold</b>.ini");
    EXPECT_EQ(fromGenerator.textFormat, Qt::PlainText);
    EXPECT_EQ(fromGenerator.informativeFormat, Qt::PlainText);
    EXPECT_EQ(toolkit.CommandWindow(), nullptr);

    SeenBox withoutWindow;
    AnswerNextBox(&context, withoutWindow);
    // Called outside any command, so no command window is set and the box falls back to
    // mainWindow.
    toolkit.ShowErrorBox("An error ocurred while downloading the version info.",
                         "Reason: timed out");
    ASSERT_TRUE(withoutWindow.shown);
    EXPECT_EQ(withoutWindow.parent, &mainWindow);
    EXPECT_EQ(withoutWindow.icon, QMessageBox::Critical);
    EXPECT_EQ(withoutWindow.informativeText, "Reason: timed out");
}

// The inner box must open over inner and the outer one over outer, so RunCommand has to give back
// the previous window when it returns, not merely clear it.
TEST(RunCommand, GivesTheOuterCommandsWindowBackAfterANestedOne) {
    QWidget outer, inner;
    test::ScriptedToolkit toolkit;
    RunCommand(toolkit, &outer, activity::kNone, [&] {
        // The inner RunCommand catches its own throw, so the outer lambda continues and throws its
        // own error.
        RunCommand(toolkit, &inner, activity::kNone, [] { throw HueCastError("inner"); });
        throw HueCastError("outer");
    });
    EXPECT_EQ(toolkit.messages, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(toolkit.messageWindows, (std::vector<QWidget*>{&inner, &outer}));
    EXPECT_EQ(toolkit.CommandWindow(), nullptr);
}

}  // namespace
}  // namespace huecast::app
