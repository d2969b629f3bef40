// The main window's desktop habits on the real windows: closing it ends the program, the tab
// order, the keyboard, and files dropped onto it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>

#include "AppTest.h"
#include "app/DroppedFile.h"
#include "support/LcmsProfiles.h"
#include "support/TestImages.h"

namespace huecast::app {
namespace {

using huecast::test::BuildBmp;
using huecast::test::PatternRgb;
using huecast::test::WriteLcmsLutProfile;
using test::AppTest;

// Every window of the application that is still on screen.
std::vector<std::string> VisibleWindows() {
    // topLevelWidgets also returns hidden windows, so only the visible ones are listed. They are
    // listed by object name, and an empty result means every window is closed.
    std::vector<std::string> names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names.push_back(w->objectName().toStdString());
    return names;
}

// Ends the event loop with 1 if it is still running `rounds` passes of the event queue from
// now: a test of quitting then fails instead of waiting for ever. Events posted while the
// queue is being worked through wait for its next pass, which a quitting loop never starts.
void FailIfStillRunning(QObject* context, int rounds) {
    // Each round posts one queued call, which posts the next until rounds reaches 1, and then
    // exits with 1. With 3, exit(1) would run on the third pass of the queue after this call.
    QMetaObject::invokeMethod(
        context,
        [context, rounds] {
            if (rounds > 1)
                FailIfStillRunning(context, rounds - 1);
            else
                QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
}

// For each tool window, one run of the event loop. exec() must return 0 rather than the 1 from
// FailIfStillRunning, aboutToQuit must fire exactly once, and no window may stay visible.
TEST_F(AppTest, ClosingTheMainWindowEndsTheProgramWhateverToolWindowIsOpen) {
    const std::pair<const char*, QWidget*> toolWindows[] = {
        {"log", app->textform.get()},       {"B2A slice", app->slice.get()},
        {"A2B slice", app->labslice.get()}, {"curve", app->curve.get()},
        {"generator", app->clutgen.get()},  {"round-trip report", app->report.get()},
    };
    for (auto [name, window] : toolWindows) {
        SCOPED_TRACE(name);
        // step is the context of both the aboutToQuit connection and the queued calls. Destroying
        // it at the end of the iteration drops that connection, so a later loop never increments
        // an old iteration's counter.
        QObject step;
        int quitting = 0;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &step, [&] { ++quitting; });
        // The steps are queued so that they run inside exec(). Closing the main window then has to
        // end that loop, and the check on the next line sees the result.
        QMetaObject::invokeMethod(
            &step,
            [&, window = window] {
                app->cm->show();
                window->show();
                app->cm->close();
                FailIfStillRunning(&step, 3);
            },
            Qt::QueuedConnection);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(quitting, 1);
        EXPECT_EQ(VisibleWindows(), std::vector<std::string>{});
    }
}

// The named control a focus stop belongs to: the spin edits take the focus in their text field.
std::string ControlOf(QWidget* w, QWidget* window) {
    // The walk goes up from the focused widget towards the window and returns the first name that
    // does not start with "qt_", the prefix Qt gives its own inner widgets. If nothing named is
    // found, the result is "?", which then shows as a mismatch.
    for (; w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            return w->objectName().toStdString();
    return "?";
}

// The stops Tab visits from `start` round to it again, as Qt chooses them: widgets that take
// the focus by Tab, are shown and enabled, and do not hand their focus to another widget.
std::vector<std::string> TabStops(QWidget* start) {
    QWidget* window = start->window();
    std::vector<std::string> stops{ControlOf(start, window)};
    // The walk follows the focus chain round until it reaches start again. isAncestorOf keeps out
    // widgets of other windows that share the chain.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isVisibleTo(window) && w->isEnabled() && window->isAncestorOf(w))
            stops.push_back(ControlOf(w, window));
    }
    return stops;
}

// The order is checked twice: first as computed from the focus chain, then as actually reached by
// Tab presses, so each is a check on the other.
TEST_F(AppTest, TabVisitsTheMainWindowsControlsInTheirOrder) {
    const std::vector<std::string> expected = {
        "Button1",        "Button2",      "Button3",      "Spinred",       "Spingreen",
        "Spinblue",       "Button4",      "Intentpair",   "Checka2bmtrx",  "Checka2bintab",
        "Checka2boutab",  "Checka2bclut", "Checkb2amtrx", "Checkb2aintab", "Checkb2aclut",
        "Checkb2aouttab", "Button5",      "Processview",
    };
    app->cm->show();
    EXPECT_EQ(TabStops(app->cm->Button1), expected);

    // And as the user meets them, pressing Tab from the first control.
    app->cm->activateWindow();
    // processEvents lets the activation take effect before the focus is set and keys are pressed.
    QApplication::processEvents();
    app->cm->Button1->setFocus(Qt::TabFocusReason);
    std::vector<std::string> pressed{ControlOf(app->cm->focusWidget(), app->cm.get())};
    // Tab is pressed once fewer than the number of stops, so the last press lands on Processview
    // rather than wrapping back to Button1.
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(app->cm->focusWidget(), Qt::Key_Tab);
        pressed.push_back(ControlOf(app->cm->focusWidget(), app->cm.get()));
    }
    EXPECT_EQ(pressed, expected);
}

TEST_F(AppTest, EveryTopLevelMenuHasAMnemonic) {
    const std::pair<const char*, QKeySequence> expected[] = {
        {"File", QKeySequence("Alt+F")},  {"show", QKeySequence("Alt+S")},
        {"edit", QKeySequence("Alt+E")},  {"debug", QKeySequence("Alt+D")},
        {"About", QKeySequence("Alt+A")},
    };
    const QList<QAction*> menus = app->cm->menuBar()->actions();
    // The count is asserted first, so the indexing below stays within both lists.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const QString text = menus[static_cast<qsizetype>(i)]->text();
        EXPECT_EQ(QString(text).remove('&'), expected[i].first);
        // QKeySequence::mnemonic turns the letter after '&' in the text into Alt plus that letter,
        // so a missing '&' gives an empty sequence.
        EXPECT_EQ(QKeySequence::mnemonic(text), expected[i].second) << expected[i].first;
    }
}

// The fixture shows and activates the main window before each test, so pressed keys can reach its
// window shortcuts.
class KeyboardTest : public AppTest {
  protected:
    KeyboardTest() {
        app->cm->show();
        app->cm->activateWindow();
        QApplication::processEvents();
    }
    void Press(const char* keys) {
        // Only the first chord of the sequence is pressed; every shortcut used here is a single
        // chord.
        const QKeyCombination key = QKeySequence(keys)[0];
        QTest::keyClick(app->cm.get(), key.key(), key.keyboardModifiers());
    }
};

// The cases share one app and run in order, so the profile and image the first two load are still
// there for the later ones. Ctrl+Q, which closes every window, comes last. The dialog answer is
// queued before the key is pressed.
TEST_F(KeyboardTest, ShortcutsRunTheirCommands) {
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    huecast::test::WriteBytes(dir / "photo.bmp", BuildBmp(24, 8, 6, PatternRgb(8, 6)));
    // Window shortcuts fire only while their window is active, so without this check a silent key
    // press would look like a broken shortcut.
    ASSERT_EQ(QApplication::activeWindow(), app->cm.get());
    struct Case {
        const char* keys;
        const char* action;  // the menu item or window action that carries the key
        std::function<void()> answer;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Ctrl+O", "Button4Key", [&] { toolkit.openAnswers.push_back((dir / "p.icm").string()); },
         [&] { EXPECT_EQ(app->cm->tagcntLab->text(), "Tag Count = 2"); }},
        {"Ctrl+I", "Button1Key",
         [&] { toolkit.openAnswers.push_back((dir / "photo.bmp").string()); },
         [&] { EXPECT_EQ(app->cm->Image1->raster().width, 400); }},
        {"Ctrl+T", "Button3Key", [] {},
         [&] { EXPECT_EQ(LogLines().front(), "RGB 51200 25600 12800"); }},
        {"Ctrl+P", "Button2Key", [] {},
         [&] { EXPECT_NE(app->cm->Image2->raster(), app->cm->Image1->raster()); }},
        {"Ctrl+S", "Save1", [&] { toolkit.saveAnswers.push_back((dir / "saved.icm").string()); },
         [&] { EXPECT_TRUE(std::filesystem::exists(dir / "saved.icm")); }},
        {"Ctrl+Q", "Quit1", [] {},
         [&] { EXPECT_EQ(VisibleWindows(), std::vector<std::string>{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(Menu(c.action)->shortcut(), QKeySequence(c.keys));
        c.answer();
        Press(c.keys);
        c.check();
    }
}

TEST_F(AppTest, DebugMenuShowsWhichFormulasAreInUse) {
    QAction* lab = Menu("LAB1");
    QAction* xyz = Menu("XYZ1");
    ASSERT_TRUE(lab->isCheckable() && xyz->isCheckable());
    ASSERT_EQ(lab->actionGroup(), xyz->actionGroup());
    // Holding a reference means each check below reads the register's current value after the
    // trigger.
    const bool& labMode = app->context.workspace.registers.LabMode;
    EXPECT_TRUE(lab->isChecked());
    EXPECT_FALSE(xyz->isChecked());

    const std::tuple<QAction*, bool, bool> steps[] = {
        {xyz, false, true},  // switches to XYZ
        {xyz, false, true},  // choosing it again keeps it chosen
        {lab, true, false},
        {lab, true, false},
    };
    // Triggering the action that is already checked must keep it checked and leave the register
    // unchanged, as an exclusive group would.
    for (auto [chosen, labChecked, xyzChecked] : steps) {
        chosen->trigger();
        EXPECT_EQ(labMode, labChecked);
        EXPECT_EQ(lab->isChecked(), labChecked);
        EXPECT_EQ(xyz->isChecked(), xyzChecked);
    }
}

// Extensions match in any letter case. "/a/icm" has no dot, so it is not a profile, and .gif is
// not among the image kinds.
TEST(KindOfDroppedFile, ByExtensionInAnyCase) {
    const std::pair<const char*, DroppedKind> cases[] = {
        {"/a/p.icm", DroppedKind::kProfile},  {"/a/P.ICC", DroppedKind::kProfile},
        {"/a/p.Icm", DroppedKind::kProfile},  {"/a/x.bmp", DroppedKind::kImage},
        {"/a/x.JPG", DroppedKind::kImage},    {"/a/x.jpeg", DroppedKind::kImage},
        {"/a/x.jpe", DroppedKind::kImage},    {"/a/x.png", DroppedKind::kImage},
        {"/a/x.tif", DroppedKind::kImage},    {"/a/x.TIFF", DroppedKind::kImage},
        {"/a/notes.txt", DroppedKind::kNone}, {"/a/icm", DroppedKind::kNone},
        {"/a/x.gif", DroppedKind::kNone},
    };
    for (auto [path, kind] : cases)
        EXPECT_EQ(KindOfDroppedFile(path), kind) << path;
}

class DropTest : public AppTest {
  protected:
    // Drags `urls` over the main window and drops them; true when the window accepted the drag.
    bool Drop(const QList<QUrl>& urls) {
        // The data, point and events live on the stack, and both events are sent synchronously.
        QMimeData data;
        data.setUrls(urls);
        const QPoint where(300, 300);
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(app->cm.get(), &enter);
        QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(app->cm.get(), &drop);
        QApplication::processEvents();  // the load runs once the drop is over
        // Only the enter event's acceptance is returned. The drop is sent even after a refusal, so
        // a refused drag must still leave nothing loaded.
        return enter.isAccepted();
    }
    QUrl File(const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString((dir / name).string()));
    }
};

// The files cover every accepted kind, both case variants, an unsupported text file, a non-local
// URL and a drop of two files.
TEST_F(DropTest, DroppedProfilesAndImagesLoadWithoutADialog) {
    using namespace huecast::test;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    std::filesystem::copy_file(dir / "p.icm", dir / "Q.ICC");
    const Bytes rgb = PatternRgb(8, 6);
    WriteBytes(dir / "photo.bmp", BuildBmp(24, 8, 6, rgb));
    WriteBytes(dir / "photo.JPG", EncodeJpeg(8, 6, rgb, JpegColour::kRgb, 90));
    WriteBytes(dir / "photo.tif", BuildTiff(true, {RgbDirectory(8, 6, rgb, 6, 3)}));
    QImage(8, 6, QImage::Format_RGB888)
        .save(QString::fromStdString((dir / "photo.png").string()), "PNG");
    WriteBytes(dir / "notes.txt", {'h', 'i'});

    struct Case {
        QList<QUrl> urls;
        bool accepted;
        std::string profile;  // the profile loaded after the drop, "" for none
        bool image;           // an image shown after the drop
    };
    const Case cases[] = {
        {{File("p.icm")}, true, "p.icm", false},
        {{File("Q.ICC")}, true, "Q.ICC", false},
        {{File("photo.bmp")}, true, "", true},
        {{File("photo.JPG")}, true, "", true},
        {{File("photo.tif")}, true, "", true},
        {{File("photo.png")}, true, "", true},
        {{File("notes.txt")}, false, "", false},
        {{QUrl("http://example.org/p.icm")}, false, "", false},
        {{File("photo.bmp"), File("p.icm")}, true, "", true},  // several: the first
    };
    // A new app for each case keeps a profile or image from an earlier drop from showing up.
    // "Profname" is the label's text when no profile is loaded. A drop must never open a dialog or
    // show a message. With two files, only the first (the bitmap) is loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urls.first().toString().toStdString());
        // The old app is destroyed before the new one is made.
        app.reset();
        app = NewApp();
        toolkit.messages.clear();
        EXPECT_EQ(Drop(c.urls), c.accepted);
        EXPECT_TRUE(toolkit.openDialogs.empty());
        EXPECT_EQ(toolkit.messages, std::vector<std::string>{});
        EXPECT_EQ(app->cm->Profname->text().toStdString(),
                  c.profile.empty() ? "Profname" : "Profile - " + (dir / c.profile).string());
        if (!c.profile.empty()) {
            EXPECT_EQ(LogLines().back(), "done");
        }
        EXPECT_EQ(app->cm->Image1->raster().empty(), !c.image);
        if (c.image) {
            EXPECT_EQ(app->cm->Image1->raster().width, 400);
        }
    }
}

// The drag is accepted on the extension alone, so the missing file is found only when loading. The
// error then gives the same message and informative text as loading by the button, owned by the
// main window.
TEST_F(DropTest, ADroppedFileThatFailsSaysWhichAsTheButtonWould) {
    EXPECT_TRUE(Drop({File("gone.icm")}));
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{"File not found"});
    EXPECT_EQ(toolkit.informativeTexts, std::vector<std::string>{"While loading the profile: " +
                                                                 (dir / "gone.icm").string()});
    EXPECT_EQ(toolkit.messageWindows, std::vector<QWidget*>{app->cm.get()});
}

}  // namespace
}  // namespace huecast::app
