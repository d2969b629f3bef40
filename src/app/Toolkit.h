// What commands ask of the window toolkit: file dialogs, message boxes, the yes/no question and
// a progress indicator. QtToolkit shows real dialogs; GUI tests answer from a script.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/MessageSink.h"

class QWidget;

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

// The answer to "save the unsaved edits first?".
enum class UnsavedAnswer { kSave, kDiscard, kCancel };

class Toolkit : public MessageSink {
  public:
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFileDialog(const FileDialogSpec& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogSpec& request) = 0;
    // A plain modal message box with one OK button and no informative text (MessageSink).
    void ShowMessage(std::string_view text) final { ShowMessageBox(text, {}); }
    // A plain modal message box with one OK button; `informativeText` (may be empty) is shown
    // under the text and says where or why, e.g. the file a failure concerns.
    virtual void ShowMessageBox(std::string_view text, std::string_view informativeText) = 0;
    // A modal error box with the application's title, an error icon and one OK button;
    // `informativeText` as for ShowMessageBox.
    virtual void ShowErrorBox(std::string_view text, std::string_view informativeText) = 0;
    // The "Yes or No" dialog with its caption and two labels filled in; true for "Load Update".
    // The lines are shown as plain text, whatever markup they hold.
    virtual bool AskYesOrNo(const std::string& caption, const std::string& line1,
                            const std::string& line2) = 0;
    // A question with two buttons, `proceed` (e.g. "Save") and "Cancel": true for `proceed`.
    virtual bool AskToProceed(std::string_view question, const std::string& proceed) = 0;
    // A question with the buttons Save, Discard and Cancel, asked before unsaved edits would go.
    virtual UnsavedAnswer AskSaveDiscardCancel(std::string_view question) = 0;
    // A progress dialog with a Cancel button, modal to the whole application so that no other
    // window starts a command meanwhile; closed when the reporter is destroyed.
    virtual std::unique_ptr<ProgressReporter> BeginProgress(const std::string& text) = 0;

    // The window whose command is running (null: none, or the main window). Dialogs and boxes
    // open over it, so that a message appears where the user acted.
    QWidget* CommandWindow() const { return commandWindow_; }
    void SetCommandWindow(QWidget* window) { commandWindow_ = window; }

  private:
    QWidget* commandWindow_ = nullptr;
};

// Makes `window` the toolkit's command window for one command, and gives the previous one back
// afterwards, also when a command runs inside another.
class CommandWindowScope {
  public:
    CommandWindowScope(Toolkit& toolkit, QWidget* window)
        : toolkit_(toolkit), previous_(toolkit.CommandWindow()) {
        toolkit_.SetCommandWindow(window);
    }
    ~CommandWindowScope() { toolkit_.SetCommandWindow(previous_); }
    CommandWindowScope(const CommandWindowScope&) = delete;
    CommandWindowScope& operator=(const CommandWindowScope&) = delete;

  private:
    Toolkit& toolkit_;
    QWidget* previous_;
};

}  // namespace huecast::app
