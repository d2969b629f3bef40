// The main window's desktop habits on the real windows: closing it ends the program, the tab
// order, the keyboard, and files dropped onto it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include "AppTest.h"

namespace huecast::app {
namespace {

using test::AppTest;

// Every window of the application that is still on screen.
std::vector<std::string> VisibleWindows() {
    std::vector<std::string> names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) names.push_back(w->objectName().toStdString());
    return names;
}

// Ends the event loop with 1 if it is still running `rounds` passes of the event queue from
// now: a test of quitting then fails instead of waiting for ever. Events posted while the
// queue is being worked through wait for its next pass, which a quitting loop never starts.
void FailIfStillRunning(QObject* context, int rounds) {
    QMetaObject::invokeMethod(
        context,
        [context, rounds] {
            if (rounds > 1) FailIfStillRunning(context, rounds - 1);
            else QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
}

TEST_F(AppTest, ClosingTheMainWindowEndsTheProgramWhateverToolWindowIsOpen) {
    const std::pair<const char*, QWidget*> toolWindows[] = {
        {"log", app->textform.get()},       {"B2A slice", app->slice.get()},
        {"A2B slice", app->labslice.get()}, {"curve", app->curve.get()},
        {"generator", app->clutgen.get()},
    };
    for (auto [name, window] : toolWindows) {
        SCOPED_TRACE(name);
        QObject step;
        int quitting = 0;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &step, [&] { ++quitting; });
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
    for (; w && w != window; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) return w->objectName().toStdString();
    return "?";
}

// The stops Tab visits from `start` round to it again, as Qt chooses them: widgets that take
// the focus by Tab, are shown and enabled, and do not hand their focus to another widget.
std::vector<std::string> TabStops(QWidget* start) {
    QWidget* window = start->window();
    std::vector<std::string> stops{ControlOf(start, window)};
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(window) &&
            w->isEnabled() && window->isAncestorOf(w))
            stops.push_back(ControlOf(w, window));
    }
    return stops;
}

TEST_F(AppTest, TabVisitsTheMainWindowsControlsInTheirOrder) {
    const std::vector<std::string> expected = {
        "Button1",      "Button2",       "Button3",       "Spinred",      "Spingreen",     "Spinblue",
        "Button4",      "Checka2bmtrx",  "Checka2bintab", "Checka2boutab", "Checka2bclut", "Checkb2amtrx",
        "Checkb2aintab", "Checkb2aclut", "Checkb2aouttab", "Button5",
    };
    app->cm->show();
    EXPECT_EQ(TabStops(app->cm->Button1), expected);

    // And as the user meets them, pressing Tab from the first control.
    app->cm->activateWindow();
    QApplication::processEvents();
    app->cm->Button1->setFocus(Qt::TabFocusReason);
    std::vector<std::string> pressed{ControlOf(app->cm->focusWidget(), app->cm.get())};
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(app->cm->focusWidget(), Qt::Key_Tab);
        pressed.push_back(ControlOf(app->cm->focusWidget(), app->cm.get()));
    }
    EXPECT_EQ(pressed, expected);
}

}  // namespace
}  // namespace huecast::app
