// The "3d CLUT generator" window: spin edits mirroring the generator settings, the three
// previews redrawn on every change, and the Build/Load/Save commands.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "app/AppContext.h"
#include "app/ImageControl.h"
#include "app/SpinEdit.h"

namespace huecast::app {

class Tclutgen : public QWidget {
  public:
    explicit Tclutgen(AppContext& context);

    // Handlers.
    void Button1Click();  // Build Table
    void Button2Click();  // Load Settings
    void Button3Click();  // Save Settings
    void FormPaint();     // refresh on show and on every change
    void RefreshGenerator();
    void ProofWhatTheControlsBuild();

    SpinEdit *SpinSat, *Spingamma, *SpinLum;
    SpinEdit *SpintrimHiA, *SpintrimHiB, *SpintrimLowA, *SpintrimLowB;
    std::array<SpinEdit*, kHueCount> satSpins{};    // Spinysat .. Spingsat
    std::array<SpinEdit*, kHueCount> lumSpins{};    // Spinylum .. Spinglum
    std::array<SpinEdit*, kHueCount> shiftSpins{};  // SpinYshift .. SpinGshift
    ImageControl *Image1, *Image2, *GrayBalanceImage;
    QPushButton *Button1, *Button2, *Button3;
    QComboBox* Buildon;      // "Build on": formulas (at start), profile, device
    QLabel* BuildonMeaning;  // what the chosen base does, in one line

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildTopRow();
    void BuildOverallAndTrim();
    void BuildHueRows();
    void BuildBottom();
    SpinEdit* AddSpin(QWidget* parent, const char* name, SpinSpec request, int value, int x, int y);
    void SpinChanged(const SpinEdit& spin);
    void SettingsFromSpins();
    GeneratorSettings SpinSettings() const;
    void SpinsFromSettings();

    AppContext& context_;
    bool loading_ = false;
    bool refreshing_ = false;  // a refresh, and any box it shows, is under way
};

}  // namespace huecast::app
