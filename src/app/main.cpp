// huecast: the desktop application.
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/HueCastApp.h"
#include "common/SafeFile.h"

int main(int argc, char** argv) {
    huecast::InstallInterruptCleanup();
    QApplication application(argc, argv);
    // The desktop entry's name, so a desktop matches the running window to its menu entry,
    // and the installed icon (the one built in where no icon theme has it).
    QGuiApplication::setDesktopFileName("org.example.huecast");
    QApplication::setWindowIcon(
        QIcon::fromTheme("org.example.huecast", QIcon(":/icons/huecast-256.png")));
    huecast::app::HueCastApp app(nullptr);
    app.cm->show();
    // Once the window is up: a file named on the command line (a double-click in a file
    // manager) opens as Load profile or Load Image would open it.
    QStringList files = application.arguments();
    files.removeFirst();
    QTimer::singleShot(0, app.cm.get(), [&app, files] { app.OpenFromCommandLine(files); });
    return application.exec();
}
