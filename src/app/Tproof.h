// The "proof" window: the loaded picture as it will print through the profile's current tables
// (or, while the generator window is open, through the table its controls would build), with the
// intent, the gamut-warning switch and how much of the picture the printer misses.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/ImageControl.h"
#include "engine/TagPipelines.h"

namespace huecast::app {

class Tproof : public QWidget {
  public:
    explicit Tproof(AppContext& context);

    // Recomputes from the fitted picture and the profile as it is now (unsaved edits count).
    void Refresh();
    // Refresh only when the window is showing: a hidden proof costs nothing.
    void RefreshIfShown();
    // The same through `profile` instead of the current tables: the generator's controls as
    // they would build.
    void RefreshWith(const std::vector<uint8_t>& profile);
    // "Save at full size...": the picture as read, through the current tables.
    void SaveFullClick();

    QComboBox* Intent;      // 0 perceptual at start, 1 colorimetric, 2 saturation
    QCheckBox* Warning;     // paint what the printer misses by more than 2 CIEDE2000 grey
    QLabel* Status;         // how much is out of gamut, the mean difference, or why nothing shows
    QPushButton* SaveFull;  // the loaded picture as it will print, at full size, to a file
    ImageControl* Image1;

  private:
    // What the picture's pixels mean, kept while the picture, its profile and the intent stay:
    // a refresh that follows an edit or a control then only prints.
    struct Intended {
        Raster picture;
        std::vector<uint8_t> profile;
        int intent = -1;
        std::vector<Lab> colours;
        std::string source;  // how the picture is taken, for the status line
    };
    const Intended& IntendedFor(const Raster& picture, int intent);

    AppContext& context_;
    Intended intended_;
};

}  // namespace huecast::app
