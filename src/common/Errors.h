// The failures the core reports: every one carries the exact text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace huecast {

// Base of every failure a command does not handle itself; the application's top-level
// handler shows what() in a message box, the CLI prints it on stderr.
class HueCastError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened, read, created or written. what() is the standard text
// ("File not found", "Disk full", ...); path() names the file for logs and the CLI.
class IoError : public HueCastError {
  public:
    IoError(const std::string& text, std::string path)
        : HueCastError(text), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A text file with a value its reader cannot take, at a line it names (1 for the first):
// what() keeps the standard text ("Invalid numeric input").
class InputLineError : public IoError {
  public:
    InputLineError(const std::string& text, std::string path, int line)
        : IoError(text, std::move(path)), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// A file whose bytes are not what the reader accepts (too short, too large, malformed).
class FormatError : public HueCastError {
  public:
    using HueCastError::HueCastError;
};

// Maps an errno value to the standard text of an input/output failure.
std::string IoErrorText(int errnoValue);

// Builds the IoError for errno value `errnoValue` while working on `path`.
IoError IoErrorFromErrno(int errnoValue, const std::string& path);

}  // namespace huecast
