/*
 * Builds both slice windows from SliceWindowBase. Each draw sets the spin edit's range to the
 * record's grid, reads the layer, draws that layer into Image1 and resizes the window around it.
 * The drawing_ flag stops a draw that starts from inside another.
 */
#include "app/SliceWindow.h"

#include <algorithm>

#include "views/SliceView.h"

namespace huecast::app {

SliceWindowBase::SliceWindowBase(const char* name, int imageSize) {
    setObjectName(name);
    setWindowTitle(name);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Spinlayer = new SpinEdit(this, 0, 0, 0, 3);
    Spinlayer->setObjectName("Spinlayer");
    Spinlayer->setGeometry(8, 8, 57, 22);
    Image1 = new ImageControl(this, imageSize, imageSize);
    Image1->setObjectName("Image1");
    Image1->move(8, 40);
    resize(imageSize + 16, imageSize + 48);
}

int SliceWindowBase::PrepareDrawing() {
    show();
    raise();
    // Example: a record with 17 grid points, within kGridCapacity, gives a layer range of 0 to 16;
    // no record gives 0 to 0 and layer 0.
    const int g = std::clamp(record_ ? record_->gridPoints : 0, 0, kGridCapacity);
    // A one-point grid gives 0 to 0, which the spin edit reads as unbounded; the layer is
    // clamped below in any case.
    Spinlayer->setRange(0, std::max(g - 1, 0));
    const int layer = Spinlayer->value();
    return record_ ? ClampLayer(*record_, layer) : 0;
}

Tslice::Tslice() : SliceWindowBase("slice", 105) {
    connect(Spinlayer, &SpinEdit::changed, this, &Tslice::showclut);
}

void Tslice::showclut() {
    DrawB2ASlice();
}

void Tslice::DrawB2ASlice() {
    // setRange can call setValue, which emits changed, and changed is connected back to this
    // method; without this check it would recurse.
    if (drawing_)
        return;
    drawing_ = true;
    const int layer = PrepareDrawing();
    if (record_)
        Image1->SetRaster(huecast::DrawB2ASlice(*record_, layer));
    // Keeps the window at least 121 pixels wide however small the picture; the margins of 16 and
    // 48 match the picture's place at (8, 40).
    resize(std::max(Image1->width() + 16, 121), Image1->height() + 48);
    drawing_ = false;
}

Tlabslice::Tlabslice(ColorRegisters& registers)
    : SliceWindowBase("labslice", 281), registers_(registers) {
    connect(Spinlayer, &SpinEdit::changed, this, &Tlabslice::SpinlayerChange);
}

void Tlabslice::SpinlayerChange() {
    DrawA2BSlice();
}

void Tlabslice::DrawA2BSlice() {
    if (drawing_)
        return;
    drawing_ = true;
    const int layer = PrepareDrawing();
    if (record_)
        Image1->SetRaster(huecast::DrawA2BSlice(registers_, *record_, layer));
    resize(std::max(Image1->width() + 16, 121), Image1->height() + 48);
    drawing_ = false;
}

}  // namespace huecast::app
