// Whole-file reads with a size limit, and writes that never destroy the file they replace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/FileDescriptor.h"

namespace huecast {

// Opens `path` for reading as every reader of a user's file does: a FIFO, device or folder given
// by mistake is refused at once instead of blocking or being read. Throws IoError naming `path`:
// the open's own failure ("File not found", ...), "File access denied" for anything that is not
// a regular file.
FileDescriptor OpenForReading(const std::filesystem::path& path);

// The size in bytes of the open file. Throws IoError naming `path`.
int64_t SizeOfOpen(const FileDescriptor& file, const std::filesystem::path& path);

// Size of the file at `path` in bytes. Throws IoError.
int64_t FileSizeOf(const std::filesystem::path& path);

// The whole content of `path`. Throws IoError, and FormatError when the file is larger
// than `maxBytes`.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes);

// Content made piece by piece: `produce` calls its argument with each piece in order, so a
// large file never has to be held in memory whole.
using WritePiece = std::function<void(std::span<const uint8_t>)>;
using ProduceFile = std::function<void(const WritePiece&)>;

// Content written where the producer chooses, for a library that seeks back to fill in offsets
// (libtiff): `produceAt` gets the temporary file's descriptor, open for reading and writing. It
// must not close the descriptor nor keep it after it returns, and reports a failure by throwing.
using ProduceFileAt = std::function<void(int fd)>;

// The one way HueCast writes a file. Each file is written to a short temporary name beside its
// destination, flushed to disk, and renamed into place only when every file of the set is
// complete, so a set is replaced all or none.
//  - A destination that exists and is not a regular file (a device, FIFO, socket or folder) is
//    refused before anything is written; a symbolic link is followed and its final target
//    replaced, so the link stays a link.
//  - The new file keeps the replaced file's permission bits, without setuid, setgid and sticky,
//    and its owner and group where the process may set them.
//  - While a file is being written, SIGINT, SIGTERM and SIGHUP remove its temporary file (see
//    InstallInterruptCleanup); temporary files left by a process that no longer exists (killed,
//    power cut) are removed by the next write into the same folder.
// Any failure throws IoError and removes every temporary file; no destination has changed.
class StagedWrites {
  public:
    StagedWrites();
    ~StagedWrites();  // removes the temporary files of a set that was not committed
    StagedWrites(const StagedWrites&) = delete;
    StagedWrites& operator=(const StagedWrites&) = delete;

    // Writes the temporary file for `path` now.
    void Add(const std::filesystem::path& path, const ProduceFile& produce);
    void Add(const std::filesystem::path& path, std::span<const uint8_t> bytes);
    // The same with random access to the temporary file.
    void AddRandomAccess(const std::filesystem::path& path, const ProduceFileAt& produceAt);
    // Renames every temporary file into place, in the order they were added.
    void Commit();

  private:
    struct Pending;
    // Creates the temporary file for `path`, lets `write` fill it (given the descriptor and the
    // path the caller named, for messages), then flushes and closes it.
    void Stage(const std::filesystem::path& path,
               const std::function<void(int fd, const std::string& asked)>& write);
    std::vector<Pending> pending_;
};

// One file through StagedWrites.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteFileReplacing(const std::filesystem::path& path, std::string_view text);
void WriteFileReplacing(const std::filesystem::path& path, const ProduceFile& produce);
void WriteFileReplacingAt(const std::filesystem::path& path, const ProduceFileAt& produceAt);

// Installs, once per program, the handlers that remove in-flight temporary files on SIGINT,
// SIGTERM and SIGHUP before the signal ends the program as it would have (a signal the program
// ignores, as under nohup, stays ignored), and ignores SIGXFSZ so that a file-size limit ends a
// write with "Disk full" instead of killing the program with the temporary file left behind.
void InstallInterruptCleanup();

// The temporary names of StagedWrites are ".huecast-PID-N.tmp"; this tells whether `name` is
// one and, if so, whose.
bool ParseTemporaryName(std::string_view name, long* pid);

// The first line of a text file (without its CR LF or LF), or "" for an empty file.
std::string ReadFirstLine(const std::filesystem::path& path);

}  // namespace huecast
