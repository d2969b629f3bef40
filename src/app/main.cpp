// huecast: the desktop application.
#include <QApplication>

#include "app/HueCastApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    huecast::app::HueCastApp app(nullptr);
    app.cm->show();
    return application.exec();
}
