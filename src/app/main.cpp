// huecast: the desktop application.
#include <QApplication>

#include "app/HueCastApp.h"
#include "common/SafeFile.h"

int main(int argc, char** argv) {
    huecast::InstallInterruptCleanup();
    QApplication application(argc, argv);
    huecast::app::HueCastApp app(nullptr);
    app.cm->show();
    return application.exec();
}
