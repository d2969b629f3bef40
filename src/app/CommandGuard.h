// The one top-level handler: a command that fails shows its message and the program goes on,
// with whatever the command had already done left done.
#pragma once

#include <string>
#include <string_view>

#include "app/SpinEdit.h"
#include "app/Toolkit.h"
#include "common/Errors.h"

namespace huecast::app {

// A failure whose box says more under its standard text, e.g. which field holds the bad value.
class DetailedError : public HueCastError {
  public:
    DetailedError(const std::string& text, std::string informativeText)
        : HueCastError(text), informativeText_(std::move(informativeText)) {}
    const std::string& informativeText() const { return informativeText_; }

  private:
    std::string informativeText_;
};

// What a command was doing, for the informative text of a file failure.
namespace activity {
inline constexpr std::string_view kNone = "";
inline constexpr std::string_view kLoadingProfile = "loading the profile";
inline constexpr std::string_view kSaving = "saving";
inline constexpr std::string_view kLoadingImage = "loading the image";
inline constexpr std::string_view kSavingImage = "saving the image";
inline constexpr std::string_view kLoadingSettings = "loading the settings";
inline constexpr std::string_view kSavingSettings = "saving the settings";
inline constexpr std::string_view kCheckingForUpdates = "checking for updates";
}  // namespace activity

// The informative text of a file failure: "While <activity>: <path>", or "File: <path>" when
// the activity is not known.
std::string FileFailureDetail(std::string_view activity, const std::string& path);

// Shows the exception being handled in a message box: its standard text, and as informative
// text the file and activity of an IoError or the detail of a DetailedError.
void ReportCommandFailure(Toolkit& toolkit, std::string_view activity);

// Runs `command` from `window` (its boxes and dialogs open over that window) and reports any
// failure; `activity` names what the command does with files (activity::kNone: nothing known).
template <typename Command>
void RunCommand(Toolkit& toolkit, QWidget* window, std::string_view activity, Command&& command) {
    CommandWindowScope scope(toolkit, window);
    try {
        CommitFocusedSpinEdit();
        command();
    } catch (...) {
        ReportCommandFailure(toolkit, activity);
    }
}

}  // namespace huecast::app
