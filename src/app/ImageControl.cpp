/*
 * Holds a Raster and paints it unscaled at the top-left corner over white, resizing itself to the
 * raster whenever one is set.
 */
#include "app/ImageControl.h"

#include <QImage>
#include <QPainter>

namespace huecast::app {

ImageControl::ImageControl(QWidget* parent, int width, int height) : QWidget(parent) {
    resize(width, height);
}

void ImageControl::SetRaster(Raster raster) {
    raster_ = std::move(raster);
    resize(raster_.width, raster_.height);
    update();
}

void ImageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (raster_.empty())
        return;
    // Wraps the raster's own bytes, three per pixel in B, G, R order, and passes the stride so
    // padded rows line up.
    const QImage image(raster_.bytes.data(), raster_.width, raster_.height,
                       static_cast<qsizetype>(raster_.stride()), QImage::Format_BGR888);
    painter.drawImage(0, 0, image);
}

}  // namespace huecast::app
