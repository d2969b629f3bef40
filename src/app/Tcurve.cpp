/*
 * Shows a plot of a record's input or output tables in one image that scrolls when large. Each
 * plot call remembers the record and which tables it drew, so ReplotIfShown can redraw after an
 * edit.
 */
#include "app/Tcurve.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "views/CurveView.h"

namespace huecast::app {

Tcurve::Tcurve() {
    setObjectName("curve");
    setWindowTitle("curve");
    resize(244, 281);
    auto* scroll = new QScrollArea(this);
    // Keeps the image at its own size, so a large plot scrolls instead of shrinking.
    scroll->setWidgetResizable(false);
    Image1 = new ImageControl(nullptr, 217, 241);
    Image1->setObjectName("Image1");
    scroll->setWidget(Image1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void Tcurve::ShowPlot(Raster plot) {
    show();
    raise();
    Image1->SetRaster(std::move(plot));
}

void Tcurve::PlotInputTables(const LutRecord& record) {
    // Only a pointer is kept, so the record must stay alive while ReplotIfShown may run.
    record_ = &record;
    inputTables_ = true;
    ShowPlot(huecast::PlotInputTables(record));
}

void Tcurve::PlotOutputTables(const LutRecord& record) {
    record_ = &record;
    inputTables_ = false;
    ShowPlot(huecast::PlotOutputTables(record));
}

void Tcurve::ReplotIfShown() {
    // Hidden or never plotted: nothing is drawn, and the window stays closed.
    if (!isVisible() || !record_)
        return;
    Image1->SetRaster(inputTables_ ? huecast::PlotInputTables(*record_)
                                   : huecast::PlotOutputTables(*record_));
}

}  // namespace huecast::app
