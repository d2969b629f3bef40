// The curve window: one picture of a record's input or output tables, scrolled when large.
#pragma once

#include <QWidget>

#include "app/ImageControl.h"
#include "profile/LutRecord.h"

namespace huecast::app {

class Tcurve : public QWidget {
public:
    Tcurve();
    void PlotInputTables(const LutRecord& record);
    void PlotOutputTables(const LutRecord& record);

    ImageControl* Image1;

private:
    void ShowPlot(Raster plot);
};

}  // namespace huecast::app
