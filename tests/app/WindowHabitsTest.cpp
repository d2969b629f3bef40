// The main window's desktop habits on the real windows: closing it ends the program, the tab
// order, the keyboard, and files dropped onto it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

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

}  // namespace
}  // namespace huecast::app
