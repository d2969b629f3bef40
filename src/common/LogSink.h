// Where commands report their lines: the log window in the application, stdout in the CLI,
// a list of strings in tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace huecast {

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Show() = 0;                         // bring the log up (not modal)
    virtual void Clear() = 0;                        // remove every line
    virtual void Append(std::string_view line) = 0;  // add one line at the end
};

// A log kept in memory: the lines in order, and whether it was shown.
class LineLog : public LogSink {
  public:
    void Show() override { shown = true; }
    void Clear() override { lines.clear(); }
    void Append(std::string_view line) override { lines.emplace_back(line); }

    std::vector<std::string> lines;
    bool shown = false;
};

}  // namespace huecast
