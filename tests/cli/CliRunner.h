// Runs the built huecast-cli as a user does and captures what it prints.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace huecast::test {

struct CliRun {
    int status = -1;
    std::string out, err;
};

inline CliRun RunCli(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), HUECAST_CLI);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto outPath = dir / "stdout.txt", errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    CliRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

// Runs huecast-cli with resource `resource` (RLIMIT_FSIZE for `ulimit -f`, RLIMIT_AS for
// `ulimit -v`) limited to `bytes`, SIGXFSZ at its default as a shell leaves it, stderr into
// `errPath` and stdout discarded. The exit status, or 128 plus the signal that ended it.
inline int RunCliUnderLimit(std::vector<std::string> args, int resource, rlim_t bytes,
                            const std::filesystem::path& errPath) {
    args.insert(args.begin(), HUECAST_CLI);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{bytes, bytes};
        ::setrlimit(resource, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        std::freopen(errPath.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int RunCliUnderFileSizeLimit(std::vector<std::string> args, rlim_t bytes,
                                    const std::filesystem::path& errPath) {
    return RunCliUnderLimit(std::move(args), RLIMIT_FSIZE, bytes, errPath);
}

}  // namespace huecast::test
