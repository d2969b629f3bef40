// The Toolkit of the real application: Qt's file dialogs and message boxes, opened over the
// window whose command is running.
#pragma once

#include <QMessageBox>
#include <QWidget>

#include "app/TYesorno.h"
#include "app/Toolkit.h"

namespace huecast::app {

class QtToolkit : public Toolkit {
  public:
    void SetWindows(QWidget* mainWindow, TYesorno* yesorno) {
        mainWindow_ = mainWindow;
        yesorno_ = yesorno;
    }

    std::optional<std::string> OpenFileDialog(const FileDialogSpec& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogSpec& request) override;
    void ShowMessageBox(std::string_view text, std::string_view informativeText) override;
    void ShowErrorBox(std::string_view text, std::string_view informativeText) override;
    bool AskYesOrNo(const std::string& caption, const std::string& line1,
                    const std::string& line2) override;
    bool AskToProceed(std::string_view question, const std::string& proceed) override;
    UnsavedAnswer AskSaveDiscardCancel(std::string_view question) override;
    std::unique_ptr<ProgressReporter> BeginProgress(const std::string& text) override;

  private:
    // The command's window, else the main window.
    QWidget* DialogParent() const;
    void RunBox(QMessageBox::Icon icon, std::string_view text, std::string_view informativeText);

    QWidget* mainWindow_ = nullptr;
    TYesorno* yesorno_ = nullptr;
};

// "name|*.ext|name|*.ext" as Qt's "name (*.ext);;name (*.ext)".
QString QtFilter(const std::string& filter);

}  // namespace huecast::app
