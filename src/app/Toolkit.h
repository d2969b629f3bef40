// What commands ask of the window toolkit: file dialogs, message boxes, the yes/no question and
// a progress indicator. QtToolkit shows real dialogs; GUI tests answer from a script.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/MessageSink.h"

namespace huecast::app {

struct FileDialogSpec {
    std::string filter;            // "name|*.ext|name|*.ext", first entry selected; may be empty
    std::string defaultExtension;  // added to a typed name without one; may be empty
    std::string proposedName;      // the file name the dialog starts with; may be empty
    std::string startFolder;       // may be empty: the toolkit's choice
};

// A long operation's progress; the toolkit keeps the window responsive while it is shown.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    // Reports `done` of `total` units (total 0: unknown). False once the user has cancelled.
    virtual bool Update(int64_t done, int64_t total) = 0;
};

class Toolkit : public MessageSink {
public:
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFileDialog(const FileDialogSpec& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogSpec& request) = 0;
    // A plain modal message box with one OK button (MessageSink).
    void ShowMessage(std::string_view text) override = 0;
    // A modal error box with the application's title, an error icon and one OK button.
    virtual void ShowErrorBox(std::string_view text) = 0;
    // The "Yes or No" dialog with its caption and two labels filled in; true for "Load Update".
    virtual bool AskYesOrNo(const std::string& caption, const std::string& line1, const std::string& line2) = 0;
    // A modal progress dialog with a Cancel button, closed when the reporter is destroyed.
    virtual std::unique_ptr<ProgressReporter> BeginProgress(const std::string& text) = 0;
};

}  // namespace huecast::app
