// The "report" window: the round-trip report of the profile as it is now against as it was
// loaded, as a table, a histogram of the differences and the neutral ramp's a* and b*.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QWidget>

#include "app/ImageControl.h"
#include "report/RoundTrip.h"

namespace huecast::app {

class Treport : public QWidget {
  public:
    Treport();

    // Recomputes from the bytes as loaded and the store as it is now (unsaved edits count).
    // A profile Little CMS refuses shows its message in Status and no figures.
    void Refresh(const std::vector<uint8_t>& loaded, const ProfileStore& now);
    // Refresh only when the window is showing: a hidden report costs nothing.
    void RefreshIfShown(const std::vector<uint8_t>& loaded, const ProfileStore& now);

    QComboBox* Intent;  // the pair reported: 0 perceptual (A2B0/B2A0), 1 colorimetric, 2 saturation
    QLabel* Status;
    QTableWidget* Table;   // the figures before and after
    QTableWidget* Effect;  // how far the edit moves colours: mean and max, all and by sector
    QTableWidget* Worst;   // the ten worst colours now: device RGB, Lab1, Lab2, CIEDE2000
    ImageControl* Histogram;
    ImageControl* Neutrals;
    QLabel *NeutralTop, *NeutralBottom;  // the a*, b* range the neutral plot shows

  private:
    void ShowReport(const RoundTripReport& report);
    QWidget* PlotWithAxes(ImageControl* plot, QLabel* top, QLabel* bottom,
                          const QStringList& across);

    // What the last Refresh reported, for a change of intent; both live as long as the program.
    const std::vector<uint8_t>* loaded_ = nullptr;
    const ProfileStore* now_ = nullptr;
};

}  // namespace huecast::app
