// huecast: the desktop application.
#include <QApplication>

#include "app/Tcm.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    huecast::app::Tcm mainWindow;
    mainWindow.show();
    return application.exec();
}
