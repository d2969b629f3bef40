// The fixture of the desktop application's tests: the whole application started in a fresh
// folder under the offscreen platform, dialogs answered by a script, and the user's settings
// (recent files) kept in that folder too, never in the real user's.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>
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
        const QString settings = QString::fromStdString((dir / "user-settings").string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settings + "-system");
        app = std::make_unique<HueCastApp>(&toolkit);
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
        for (const QString& line : app->textform->Lines()) lines.push_back(line.toStdString());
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
