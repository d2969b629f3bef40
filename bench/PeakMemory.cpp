#include "PeakMemory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace huecast::bench {

int64_t PeakResidentBytesOf(const std::vector<std::string>& argv) {
    return RunChild(argv).peakBytes;
}

// The kernel keeps a process's peak resident set across exec, and a child spawned from this
// large process starts out sharing its memory: its own figure would be ours. GNU time, small
// itself, forks the program afresh and reports the program's own peak.
ChildRun RunChild(const std::vector<std::string>& argv) {
    char reportPath[] = "/tmp/huecast-bench-peak-XXXXXX";
    const int reportFd = mkstemp(reportPath);
    if (reportFd < 0)
        throw std::runtime_error("cannot make a temporary file");
    close(reportFd);
    std::vector<std::string> wrapped = {"/usr/bin/time", "-f", "%M", "-o", reportPath};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& a : wrapped)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        unlink(reportPath);
        throw std::runtime_error("cannot start " + argv[0] + " through /usr/bin/time");
    }
    int status = 0;
    const bool ok =
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    long kilobytes = 0;
    if (std::FILE* report = std::fopen(reportPath, "r")) {
        if (std::fscanf(report, "%ld", &kilobytes) != 1)
            kilobytes = 0;
        std::fclose(report);
    }
    unlink(reportPath);
    if (!ok || kilobytes <= 0)
        throw std::runtime_error(argv[0] + " failed");
    return {wall.count(), int64_t{kilobytes} * 1024};
}

}  // namespace huecast::bench
