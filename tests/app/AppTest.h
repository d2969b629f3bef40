// The fixture of the desktop application's tests: the whole application started in a fresh
// folder under the offscreen platform, dialogs answered by a script, and the user's settings
// (recent files) kept in that folder too, never in the real user's.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedToolkit.h"
#include "app/HueCastApp.h"
#include "support/TempDir.h"

namespace huecast::app::test {

class AppTest : public ::testing::Test {
  protected:
    AppTest() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir.path());
        app = NewApp();
    }
    // The application as a new run starts it, with the test's own settings folder, never the
    // user's.
    std::unique_ptr<HueCastApp> NewApp() {
        return std::make_unique<HueCastApp>(&toolkit, dir / "user-settings" / "HueCast");
    }
    ~AppTest() override {
        app.reset();
        std::filesystem::current_path(previous_);
    }

    template <typename T>
    T* Find(QObject* parent, const char* name) {
        T* found = parent->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* Menu(const char* name) { return Find<QAction>(app->cm.get(), name); }
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const QString& line : app->textform->Lines())
            lines.push_back(line.toStdString());
        return lines;
    }
    void LoadProfileFile(const std::filesystem::path& path) {
        toolkit.openAnswers.push_back(path.string());
        app->cm->Button4->click();
    }

    huecast::test::TempDir dir;
    ScriptedToolkit toolkit;
    std::unique_ptr<HueCastApp> app;

  private:
    std::filesystem::path previous_;
};

}  // namespace huecast::app::test
