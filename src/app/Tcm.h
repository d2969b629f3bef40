// The main window "cm": the colour test controls, the two image controls, the menu, and every
// command of the main window.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <optional>
#include <string>

#include "app/AppContext.h"
#include "app/ImageControl.h"
#include "app/SpinEdit.h"
#include "color/ColorRegisters.h"
#include "profile/EditHistory.h"

namespace huecast::app {

class Tcm : public QMainWindow {
  public:
    explicit Tcm(AppContext& context);

    // Creation step: start-up folder, update address, LabMode, TagCount.
    void FormCreate();
    // Closing step: the tool windows close with the main window, so that the program ends.
    void FormClose();

    // Commands.
    void Button3Click();  // Test pixel
    void Button1Click();  // Load Image
    void Button2Click();  // PROCESS
    void Button4Click();  // Load profile
    void Button5Click();  // Build B2A 3D CLUT
    // Load profile and Load Image without their dialogs, for files given another way.
    void OpenProfile(const std::string& path);
    void OpenImage(const std::string& path);
    void Save1Click();
    // Save1Click's command: true when the profile was written.
    bool SaveProfileCommand();
    // Whether the records differ from the profile as last loaded or saved.
    bool HasUnsavedEdits() const;
    // Before unsaved edits would go (close, quit, another load): Save, Discard or Cancel. True
    // when the caller may go on.
    bool ConfirmUnsavedEdits(const char* before);
    void SaveImage1Click();      // File > Save Image...
    void SaveImageFull1Click();  // File > Save Image at Full Size...
    void IntentpairChange();     // another pair of tags chosen
    void Quit1Click();
    void a2bin1Click();
    void a2bout1Click();
    void N2abslice1Click();
    void clutb2a1Click();
    void b2aOut1Click();
    void slice1Click();
    void a2bInLUT1Click();
    void a2boutLUT1Click();
    void b2aInLUT1Click();
    void b2aOutLUT1Click();
    void b2a3dCLUT1Click();
    void LAB1Click();
    void XYZ1Click();
    void details1Click();
    void Undo1Click();
    void Redo1Click();
    void roundtripreport1Click();  // show > round-trip report
    void proof1Click();            // show > proof

    // After an edit of a record (a wipe, Build Table): remembers it for Undo and brings the
    // views and the report up to date. `before` is the record as it was.
    void RecordEdit(const std::string& name, RecordKind kind, const LutRecord& before);
    void SayWhenNothingToDraw(bool nothing, const std::string& signature, const char* missing);
    void PlotTables(const LutRecord& record, const std::string& signature, bool input);
    void Button6Click();  // Check Update
    void About1Click();   // Version

    // Files dropped on `window` (the log window) load as if dropped on the main window.
    void TakeDropsFor(QWidget* window);

    StageSwitches A2BStages() const;
    StageSwitches B2AStages() const;

    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
    SpinEdit *Spinred, *Spingreen, *Spinblue;
    QLabel *tagcntLab, *Profname;
    QGroupBox *GroupBox1, *GroupBox2;
    QCheckBox *Checka2bmtrx, *Checka2bintab, *Checka2bclut, *Checka2boutab;
    QCheckBox *Checkb2amtrx, *Checkb2aintab, *Checkb2aclut, *Checkb2aouttab;
    QComboBox *Processview,
        *Processintent;     // PROCESS: tester or rendered, and the rendering intent
    QComboBox* Intentpair;  // the pair of tags worked on: A2B0/B2A0 at start, A2B1/B2A1, A2B2/B2A2
    QAction* tracestages1 = nullptr;  // debug > "trace stages"
    QAction *Undo1 = nullptr, *Redo1 = nullptr;
    ImageControl *Image1, *Image2;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A profile or an image file dropped onto the window loads as its button loads it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildColourTest(QWidget* client);
    void BuildStageGroups(QWidget* client);
    void BuildImageControls(QWidget* client);
    void BuildMenu();
    void BuildPcsModeGroup();
    void BuildButtonShortcuts();
    void SetTabOrder();
    QAction* AddAction(QMenu* menu, const char* name, const char* caption, void (Tcm::*handler)());
    void LoadProfile(const std::string& path);
    void RememberRecentProfile(const std::string& path);
    void FillRecentMenu();
    void LoadImage(const std::optional<std::string>& path);
    void Wipe(LutRecord& record, const std::string& signature, bool inputTables);
    void WarnIfStagesMissTables(bool withB2A);
    void UpdateUndoActions();
    void RefreshRecordViews();
    bool ConfirmSharedSave();
    bool SaveProfile();
    void UpdateTitle();

    AppContext& context_;
    QMenu* recentMenu_ = nullptr;  // File > Open Recent
};

}  // namespace huecast::app
