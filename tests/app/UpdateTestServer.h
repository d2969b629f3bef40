// Real HTTP servers on 127.0.0.1 for the download tests: Python's http.server serving a folder,
// or a small Python script of our own for what a folder cannot do (moves, errors, stalls).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace huecast::test {

class LocalHttpServer {
  public:
    // python3 -m http.server serving `folder`.
    static LocalHttpServer ServeFolder(const std::filesystem::path& folder,
                                       const std::filesystem::path& logFile);
    // python3 `script` PORT, which must serve HTTP on 127.0.0.1:PORT.
    static LocalHttpServer RunScript(const std::filesystem::path& script,
                                     const std::filesystem::path& logFile);

    LocalHttpServer(LocalHttpServer&& other) noexcept;
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(LocalHttpServer&&) = delete;
    ~LocalHttpServer();

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" followed by `path`.
    std::string Url(const std::string& path) const;

  private:
    LocalHttpServer(pid_t pid, int port) : pid_(pid), port_(port) {}
    // Starts the command (with "{port}" in `args` replaced) and waits until it accepts.
    static LocalHttpServer Start(const std::vector<std::string>& args,
                                 const std::filesystem::path& logFile);

    pid_t pid_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int UnusedLocalPort();

// "http://127.0.0.1:PORT/" + path.
std::string LocalUrl(int port, const std::string& path);

// The parts one after the other (GCC 12 warns wrongly about chains of + on a literal).
std::string Concat(std::initializer_list<std::string_view> parts);

}  // namespace huecast::test
