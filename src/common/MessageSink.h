// Where the core's plain messages go: a message box in the application, stderr in the CLI,
// a list in tests. The core itself never shows anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace huecast {

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(std::string_view text) = 0;
};

class MessageList : public MessageSink {
  public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

}  // namespace huecast
