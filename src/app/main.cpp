// huecast: the desktop application.
#include <QApplication>
#include <QTimer>

#include "app/HueCastApp.h"
#include "common/SafeFile.h"

int main(int argc, char** argv) {
    huecast::InstallInterruptCleanup();
    QApplication application(argc, argv);
    huecast::app::HueCastApp app(nullptr);
    app.cm->show();
    // Once the window is up: a file named on the command line (a double-click in a file
    // manager) opens as Load profile or Load Image would open it.
    QStringList files = application.arguments();
    files.removeFirst();
    QTimer::singleShot(0, app.cm.get(), [&app, files] { app.OpenFromCommandLine(files); });
    return application.exec();
}
