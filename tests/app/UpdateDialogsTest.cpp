// The update check's Qt dialogs: the question shows the version file's lines as plain text, and
// the progress of a download holds the whole application until it ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTest>

#include "AppTest.h"
#include "app/QtToolkit.h"

namespace huecast::app {
namespace {

using test::AppTest;

TEST_F(AppTest, TheQuestionShowsTheVersionFilesLinesAsTheyStand) {
    QtToolkit qt;
    qt.SetWindows(app->cm.get(), app->yesorno.get());
    const char* const lines[][2] = {
        {"<b>HueCast 1.4</b> is <font color=red>out</font>",
         "<a href=\"http://example.org\">get it</a>"},
        {"<h1>Big</h1>", "plain & simple < 2"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line[0]);
        QObject context;
        bool seen = false;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                ASSERT_EQ(QApplication::activeModalWidget(), app->yesorno.get());
                seen = true;
                for (QLabel* label : {app->yesorno->Label1, app->yesorno->Label2})
                    EXPECT_EQ(label->textFormat(), Qt::PlainText)
                        << label->objectName().toStdString();
                EXPECT_EQ(app->yesorno->Label1->text(), line[0]);
                EXPECT_EQ(app->yesorno->Label2->text(), line[1]);
                app->yesorno->reject();
            },
            Qt::QueuedConnection);
        EXPECT_FALSE(qt.AskYesOrNo("Version 1.4 available", line[0], line[1]));
        EXPECT_TRUE(seen);
        EXPECT_EQ(app->yesorno->windowTitle(), "Version 1.4 available");
    }
}

// A click as the window system delivers it, which a modal dialog elsewhere may hold back.
void ClickThroughTheWindowSystem(QPushButton* button) {
    QWidget* window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
}

TEST_F(AppTest, NoOtherWindowRunsACommandWhileADownloadShowsItsProgress) {
    QtToolkit qt;
    qt.SetWindows(app->cm.get(), app->yesorno.get());
    app->cm->show();
    app->cm->Button5->click();
    Tclutgen& generator = *app->clutgen;
    QApplication::processEvents();
    const std::string refused =
        "CLUT type 0 not supported (No profile loaded)";  // Build Table with no profile loaded

    auto progress = qt.BeginProgress("Downloading the update...");
    auto* dialog = app->cm->findChild<QProgressDialog*>("Progress");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    ClickThroughTheWindowSystem(generator.Button1);
    progress->Update(10, 100);  // the download goes on, handling events
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{});

    progress.reset();
    ClickThroughTheWindowSystem(generator.Button1);
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{refused});
}

}  // namespace
}  // namespace huecast::app
