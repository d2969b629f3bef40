// A Toolkit that answers dialogs from a script and records everything shown, so GUI tests can
// walk a user's road without anyone clicking.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Toolkit.h"

namespace huecast::app::test {

class ScriptedToolkit : public Toolkit {
  public:
    // Answers, consumed in order; a dialog with no answer left counts as cancelled.
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<bool> yesNoAnswers;
    std::deque<bool> proceedAnswers;  // empty: the question is answered with Cancel
    // Empty: Discard, so that tests that do not ask about unsaved edits go on as before.
    std::deque<UnsavedAnswer> unsavedAnswers;
    int cancelProgressAfterUpdates = -1;  // -1: never cancel

    // Runs while each message box is up, as the user's world goes on behind a modal box.
    std::function<void(const std::string& text)> whileMessageShown;

    // What was shown. informativeTexts[i] and messageWindows[i] belong to messages[i]: the
    // text under it (empty when none) and the window it opened over (null: the main window).
    std::vector<std::string> messages;
    std::vector<std::string> informativeTexts;
    std::vector<QWidget*> messageWindows;
    std::vector<std::string> errorBoxes;
    std::vector<std::string> errorInformativeTexts;
    std::vector<FileDialogSpec> openDialogs;
    std::vector<FileDialogSpec> saveDialogs;
    struct Question {
        std::string caption, line1, line2;
    };
    std::vector<Question> questions;
    std::vector<std::string> proceedQuestions;
    std::vector<std::string> unsavedQuestions;

    std::optional<std::string> OpenFileDialog(const FileDialogSpec& request) override {
        openDialogs.push_back(request);
        return Next(openAnswers);
    }
    std::optional<std::string> SaveFileDialog(const FileDialogSpec& request) override {
        saveDialogs.push_back(request);
        return Next(saveAnswers);
    }
    void ShowMessageBox(std::string_view text, std::string_view informativeText) override {
        messages.emplace_back(text);
        informativeTexts.emplace_back(informativeText);
        messageWindows.push_back(CommandWindow());
        if (whileMessageShown)
            whileMessageShown(messages.back());
    }
    void ShowErrorBox(std::string_view text, std::string_view informativeText) override {
        errorBoxes.emplace_back(text);
        errorInformativeTexts.emplace_back(informativeText);
    }
    bool AskYesOrNo(const std::string& caption, const std::string& line1,
                    const std::string& line2) override {
        questions.push_back({caption, line1, line2});
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    bool AskToProceed(std::string_view question, const std::string&) override {
        proceedQuestions.emplace_back(question);
        if (proceedAnswers.empty())
            return false;
        const bool answer = proceedAnswers.front();
        proceedAnswers.pop_front();
        return answer;
    }
    UnsavedAnswer AskSaveDiscardCancel(std::string_view question) override {
        unsavedQuestions.emplace_back(question);
        if (unsavedAnswers.empty())
            return UnsavedAnswer::kDiscard;
        const UnsavedAnswer answer = unsavedAnswers.front();
        unsavedAnswers.pop_front();
        return answer;
    }
    std::unique_ptr<ProgressReporter> BeginProgress(const std::string&) override {
        return std::make_unique<Progress>(cancelProgressAfterUpdates);
    }

  private:
    class Progress : public ProgressReporter {
      public:
        explicit Progress(int cancelAfter) : left_(cancelAfter) {}
        bool Update(int64_t, int64_t) override { return left_ < 0 || left_-- > 0; }

      private:
        int left_;
    };

    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace huecast::app::test
