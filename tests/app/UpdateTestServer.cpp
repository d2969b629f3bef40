/*
 * Runs a Python HTTP server as a child process on a free loopback port and waits until it accepts
 * connections, so tests can fetch from a real server. Start picks a port, puts it in place of each
 * "{port}" argument, forks the command with its output sent to a log file, then polls until the
 * port accepts a connection or the child exits. It tries again with a new port, up to
 * kStartAttempts times. The LocalHttpServer object owns the child and stops it when destroyed; a
 * moved-from object gives up that ownership.
 */
#include "UpdateTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace huecast::test {
namespace {

// Python needs a moment to start; a machine busy with other builds may need many.
constexpr int kReadinessPolls = 3000;
// Each attempt waits at most 3000 × 20 ms = 60 seconds, plus the time the checks themselves take.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// A port taken by someone else between choosing and binding it: choose again.
constexpr int kStartAttempts = 5;

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A connect that succeeds means the server is already listening; the socket is closed at once.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = LoopbackAddress(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// WNOHANG returns immediately; a result equal to pid means the child has ended and is now reaped.
bool HasExited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Everything the child needs is prepared before fork: after it only async-signal-safe calls.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& logFile) {
    // The pointers point into the strings of args, which stay alive in the parent's frame until
    // exec replaces the child.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string log = logFile.string();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A test that dies must not leave its server running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever arrive, so the
        // child gives up with 127.
        if (::getppid() != parent)
            ::_exit(127);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        // If the log cannot be opened, the child keeps the inherited stdout and stderr.
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        if (in >= 0)
            ::dup2(in, STDIN_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waiting after SIGTERM reaps the child, so no zombie is left behind.
void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace

int UnusedLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // Port 0 lets the kernel pick a free port, and getsockname reads it back. The socket is closed
    // before the server binds the port, so another process may take it first.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot find a free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

std::string LocalUrl(int port, const std::string& path) {
    std::string url = "http://127.0.0.1:";
    url += std::to_string(port);
    url += '/';
    url += path;
    return url;
}

LocalHttpServer LocalHttpServer::ServeFolder(const std::filesystem::path& folder,
                                             const std::filesystem::path& logFile) {
    return Start({"python3", "-m", "http.server", "{port}", "--bind", "127.0.0.1", "--directory",
                  folder.string()},
                 logFile);
}

LocalHttpServer LocalHttpServer::RunScript(const std::filesystem::path& script,
                                           const std::filesystem::path& logFile) {
    return Start({"python3", script.string(), "{port}"}, logFile);
}

LocalHttpServer LocalHttpServer::Start(const std::vector<std::string>& args,
                                       const std::filesystem::path& logFile) {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const int port = UnusedLocalPort();
        std::vector<std::string> command = args;
        for (std::string& arg : command) {
            if (arg == "{port}")
                arg = std::to_string(port);
        }
        const pid_t pid = Spawn(command, logFile);
        bool exited = false;
        // The loop stops early once the child has exited, for example because its port was taken.
        for (int poll = 0; poll < kReadinessPolls && !exited; ++poll) {
            exited = HasExited(pid);
            if (!exited && Accepts(port))
                return LocalHttpServer(pid, port);
            std::this_thread::sleep_for(kPollInterval);
        }
        // A reaped child's id may already belong to another process.
        if (!exited)
            Stop(pid);
    }
    throw std::runtime_error(
        Concat({"the local HTTP server did not start; see ", logFile.string()}));
}

LocalHttpServer::LocalHttpServer(LocalHttpServer&& other) noexcept
    : pid_(other.pid_), port_(other.port_) {
    // A pid of -1 makes the moved-from destructor skip Stop, because it only stops a positive pid.
    other.pid_ = -1;
}

LocalHttpServer::~LocalHttpServer() {
    if (pid_ > 0)
        Stop(pid_);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return LocalUrl(port_, path);
}

}  // namespace huecast::test
