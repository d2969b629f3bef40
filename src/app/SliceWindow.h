// The two CLUT slice windows: a layer spin edit over a picture of one layer of a record's CLUT.
// They stay on top of the other windows.
#pragma once

#include <QWidget>

#include "app/ImageControl.h"
#include "app/SpinEdit.h"
#include "color/ColorRegisters.h"
#include "profile/LutRecord.h"

namespace huecast::app {

// What the two windows share: the spin edit, the picture and the record shown.
class SliceWindowBase : public QWidget {
  public:
    SliceWindowBase(const char* name, int imageSize);
    void SetRecord(const LutRecord* record) { record_ = record; }
    void SetLayerToZero() { Spinlayer->setValue(0); }

    SpinEdit* Spinlayer;
    ImageControl* Image1;

  protected:
    // Shows the window, sets the layer range to the record's grid and returns the layer to draw.
    int PrepareDrawing();
    const LutRecord* record_ = nullptr;
    bool drawing_ = false;  // setting the range can fire the change handler while drawing
};

// The B2A slice: the stored RGB of each node.
class Tslice : public SliceWindowBase {
  public:
    Tslice();
    void DrawB2ASlice();
    void showclut();
};

// The A2B slice: each node's connection-space value turned into a colour by the formulas.
class Tlabslice : public SliceWindowBase {
  public:
    explicit Tlabslice(ColorRegisters& registers);
    void DrawA2BSlice();
    void SpinlayerChange();

  private:
    ColorRegisters& registers_;
};

}  // namespace huecast::app
