// A picture control that shows a Raster at its own size on a white surface.
#pragma once

#include <QWidget>

#include "common/Raster.h"

namespace huecast::app {

class ImageControl : public QWidget {
  public:
    ImageControl(QWidget* parent, int width, int height);

    // Shows `raster` and sizes the control to it.
    void SetRaster(Raster raster);
    const Raster& raster() const { return raster_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Raster raster_;  // empty until something is shown
};

}  // namespace huecast::app
