// Peak resident memory of a child process, as the kernel accounts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huecast::bench {

// Runs `argv` (argv[0] a path) through GNU time with stdout and stderr to /dev/null and returns
// its own peak resident set in bytes. Throws std::runtime_error if it cannot start or does not
// exit with 0.
int64_t PeakResidentBytesOf(const std::vector<std::string>& argv);

// The same, with the wall time from start to exit.
struct ChildRun {
    double seconds = 0;
    int64_t peakBytes = 0;
};
ChildRun RunChild(const std::vector<std::string>& argv);

}  // namespace huecast::bench
