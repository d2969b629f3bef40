// What every huecast-cli command shares: arguments, the usage error, the log on stdout.
#pragma once

#include <initializer_list>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"
#include "common/LogSink.h"
#include "common/MessageSink.h"
#include "profile/ProfileBuffer.h"

namespace huecast::cli {

using Args = std::vector<std::string>;  // the command's own arguments, after its name

// Thrown for a malformed command line; main prints the message and the usage, exit 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The log window of the command line: every line goes to stdout as it is appended.
class StdoutLog : public LogSink {
  public:
    void Show() override {}
    void Clear() override {}
    void Append(std::string_view line) override { std::cout << line << '\n'; }
};

// Message-box texts of the GUI go to stderr, their carriage returns as line ends.
inline void ShowMessage(std::string_view text) {
    std::string lines(text);
    for (char& c : lines)
        if (c == '\r')
            c = '\n';
    std::cerr << lines << '\n';
}

class StderrMessages : public MessageSink {
  public:
    void ShowMessage(std::string_view text) override { cli::ShowMessage(text); }
};

// Messages that say why a command fails, about the file `path`: "huecast-cli: PATH: text".
class FailureMessages : public MessageSink {
  public:
    explicit FailureMessages(std::string path) : path_(std::move(path)) {}
    void ShowMessage(std::string_view text) override {
        // A text that already names the file ("<PATH> is not a valid TIFF file") is not given
        // the path a second time.
        const bool named = text.find(path_) != std::string_view::npos;
        cli::ShowMessage("huecast-cli: " + (named ? "" : path_ + ": ") + std::string(text));
    }

  private:
    std::string path_;
};

// Runs `read`, a reader of the file `path`; a refusal that does not name its file is given
// that path, so main prints "huecast-cli: PATH: text".
template <typename Read>
void ReadingFile(const std::string& path, Read&& read) {
    try {
        read();
    } catch (const IoError&) {
        throw;
    } catch (const HueCastError& e) {
        if (std::string_view(e.what()).find(path) != std::string_view::npos)
            throw;
        throw IoError(e.what(), path);
    }
}

// Before a save: for each named tag whose data other tags share, says on stderr that the save
// changes them too; the save goes on.
void WarnAboutSharedData(const ProfileBuffer& buffer,
                         std::initializer_list<std::string> signatures);

int RunTags(const Args& args);
int RunSave(const Args& args);
int RunWipe(const Args& args);
int RunPixel(const Args& args);
int RunProcess(const Args& args);
int RunCurves(const Args& args);
int RunSlice(const Args& args);
int RunBuild(const Args& args);
int RunPreviews(const Args& args);
int RunReport(const Args& args);
int RunProof(const Args& args);

}  // namespace huecast::cli
