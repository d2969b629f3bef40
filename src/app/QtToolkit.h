// The Toolkit of the real application: Qt's file dialogs and message boxes.
#pragma once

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
    void ShowMessage(std::string_view text) override;
    void ShowErrorBox(std::string_view text) override;
    bool AskYesOrNo(const std::string& caption, const std::string& line1, const std::string& line2) override;
    std::unique_ptr<ProgressReporter> BeginProgress(const std::string& text) override;

private:
    QWidget* mainWindow_ = nullptr;
    TYesorno* yesorno_ = nullptr;
};

// "name|*.ext|name|*.ext" as Qt's "name (*.ext);;name (*.ext)".
QString QtFilter(const std::string& filter);

}  // namespace huecast::app
