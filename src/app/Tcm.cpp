#include "app/Tcm.h"

namespace huecast::app {

Tcm::Tcm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("cm");
    setWindowTitle("color space tester");
    setGeometry(152, 123, 861, 654);
}

}  // namespace huecast::app
