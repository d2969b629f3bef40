// A Toolkit for the update-check tests: it answers dialogs from queues set up in advance and
// writes down everything the user would have seen, in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Toolkit.h"

namespace huecast::test {

class ScriptedToolkit : public app::Toolkit {
  public:
    struct Question {
        std::string caption, line1, line2;
    };

    // Answers, used in order. A dialog with no answer left fails the test and is cancelled.
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    // For each progress dialog in order: the Update call (from 1) at which the user presses
    // Cancel, 0 for never. Dialogs beyond the list are never cancelled.
    std::deque<int> cancelAtUpdate;

    // What the user saw, in order: "message: ", "error: ", "question: ", "save: ", "progress: ".
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    // The informative text under each message and error box, in the same order (empty: none).
    std::vector<std::string> messageInformativeTexts;
    std::vector<std::string> errorInformativeTexts;
    std::vector<Question> questions;
    std::vector<app::FileDialogSpec> saveSpecs;
    std::vector<std::string> progressTexts;
    // The progress reported last, over all dialogs.
    int64_t lastDone = -1;
    int64_t lastTotal = -1;

    std::optional<std::string> OpenFileDialog(const app::FileDialogSpec&) override {
        ADD_FAILURE() << "the update check never opens a file";
        return std::nullopt;
    }

    std::optional<std::string> SaveFileDialog(const app::FileDialogSpec& request) override {
        ExpectNoProgressShown("save dialog");
        events.push_back("save: " + request.proposedName);
        saveSpecs.push_back(request);
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unexpected save dialog";
            return std::nullopt;
        }
        std::optional<std::string> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    void ShowMessageBox(std::string_view text, std::string_view informativeText) override {
        ExpectNoProgressShown("message");
        events.push_back("message: " + std::string(text));
        messages.emplace_back(text);
        messageInformativeTexts.emplace_back(informativeText);
    }

    void ShowErrorBox(std::string_view text, std::string_view informativeText) override {
        ExpectNoProgressShown("error box");
        events.push_back("error: " + std::string(text));
        errors.emplace_back(text);
        errorInformativeTexts.emplace_back(informativeText);
    }

    bool AskToProceed(std::string_view question, const std::string&) override {
        ADD_FAILURE() << "the update check asks no such question: " << question;
        return false;
    }

    app::UnsavedAnswer AskSaveDiscardCancel(std::string_view question) override {
        ADD_FAILURE() << "the update check asks no such question: " << question;
        return app::UnsavedAnswer::kCancel;
    }

    bool AskYesOrNo(const std::string& caption, const std::string& line1,
                    const std::string& line2) override {
        ExpectNoProgressShown("question");
        events.push_back("question: " + caption);
        questions.push_back({caption, line1, line2});
        if (yesNoAnswers.empty()) {
            ADD_FAILURE() << "unexpected question";
            return false;
        }
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }

    std::unique_ptr<app::ProgressReporter> BeginProgress(const std::string& text) override {
        events.push_back("progress: " + text);
        progressTexts.push_back(text);
        int cancelAt = 0;
        if (!cancelAtUpdate.empty()) {
            cancelAt = cancelAtUpdate.front();
            cancelAtUpdate.pop_front();
        }
        return std::make_unique<Progress>(*this, cancelAt);
    }

  private:
    class Progress : public app::ProgressReporter {
      public:
        Progress(ScriptedToolkit& owner, int cancelAt) : owner_(owner), cancelAt_(cancelAt) {
            ++owner_.openProgress_;
        }
        ~Progress() override { --owner_.openProgress_; }

        bool Update(int64_t done, int64_t total) override {
            EXPECT_GE(done, previousDone_) << "progress went backwards";
            previousDone_ = done;
            owner_.lastDone = done;
            owner_.lastTotal = total;
            ++calls_;
            cancelled_ = cancelled_ || (cancelAt_ > 0 && calls_ >= cancelAt_);
            return !cancelled_;
        }

      private:
        ScriptedToolkit& owner_;
        int cancelAt_;
        int calls_ = 0;
        int64_t previousDone_ = 0;
        bool cancelled_ = false;
    };

    // A modal progress dialog left open would sit on top of whatever comes next.
    void ExpectNoProgressShown(const char* what) {
        EXPECT_EQ(openProgress_, 0) << what << " shown while a progress dialog is open";
    }

    int openProgress_ = 0;
};

}  // namespace huecast::test
