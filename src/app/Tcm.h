// The main window "cm". The controls and commands arrive with the application work; for now it
// is the empty window the program starts with.
#pragma once

#include <QMainWindow>

namespace huecast::app {

class Tcm : public QMainWindow {
public:
    explicit Tcm(QWidget* parent = nullptr);
};

}  // namespace huecast::app
