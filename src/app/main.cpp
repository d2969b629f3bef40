// huecast: the desktop application.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include "app/HueCastApp.h"
#include "common/SafeFile.h"

int main(int argc, char** argv) {
    huecast::InstallInterruptCleanup();
    QApplication application(argc, argv);
    // The desktop entry's name, so a desktop matches the running window to its menu entry,
    // and the icon at the sizes a window manager shows. X sends a window's icons in one
    // request, which a 256-pixel icon alone overflows: Qt then drops the icon silently.
    QGuiApplication::setDesktopFileName("org.example.huecast");
    const QPixmap drawn(":/icons/huecast-256.png");
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawn.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QApplication::setWindowIcon(icon);
    huecast::app::HueCastApp app(nullptr);
    app.cm->show();
    // Once the window is up: a file named on the command line (a double-click in a file
    // manager) opens as Load profile or Load Image would open it.
    // From argv as QApplication left it (its own options taken out), byte for byte: a name
    // that is not UTF-8 would not survive a trip through QString.
    std::vector<std::string> files(argv + 1, argv + argc);
    QTimer::singleShot(0, app.cm.get(), [&app, files] { app.OpenFromCommandLine(files); });
    return application.exec();
}
