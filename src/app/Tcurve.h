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
    // Draws the last plot again from its record, when the window is showing.
    void ReplotIfShown();

    ImageControl* Image1;

  private:
    void ShowPlot(Raster plot);

    const LutRecord* record_ = nullptr;  // the record of the last plot
    bool inputTables_ = true;
};

}  // namespace huecast::app
