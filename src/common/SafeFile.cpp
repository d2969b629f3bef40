/*
 * Reads and writes a user's files through file descriptors. Every read opens with OpenForReading,
 * which refuses anything but a regular file, and sizes are taken from the open descriptor. Every
 * write here goes through StagedWrites, one file per set. ReadUpTo and WriteAllTo loop over short
 * reads and writes and retry after EINTR.
 */
#include "common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/Errors.h"
#include "common/FileDescriptor.h"

namespace huecast {
namespace {

// Reads up to `count` bytes; returns how many were read (fewer only at the end of the file).
size_t ReadUpTo(const FileDescriptor& file, uint8_t* into, size_t count,
                const std::filesystem::path& path) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(file.get(), into + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoErrorFromErrno(errno, path.string());
        }
        // A read of 0 bytes is the end of the file, so the count comes back short only there.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace

// Writes every byte, retrying after interruptions; shared with StagedWrites.
void WriteAllTo(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    size_t done = 0;
    // write may put fewer bytes than asked, so the rest is sent on the next pass.
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw IoErrorFromErrno(errno, path);
        }
        done += static_cast<size_t>(put);
    }
}

void WritebackPacer::Wrote(int fd, size_t bytes) {
    // Every 8 MiB written, writeback of the whole file (offset 0 and length 0 reach its end) is
    // started without waiting, so the final fsync has less left to flush; the result is ignored.
    // With pieces of 3 MiB it fires after the third, at 9 MiB, and the count restarts at 0.
    constexpr size_t kPace = size_t{8} << 20;
    sinceLast_ += bytes;
    if (sinceLast_ < kPace)
        return;
    sinceLast_ = 0;
#ifdef __linux__
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

FileDescriptor OpenForReading(const std::filesystem::path& path) {
    // O_NONBLOCK so that a FIFO given by mistake cannot block the open; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw IoErrorFromErrno(errno, path.string());
    struct stat info {};
    // fstat on the descriptor checks the very file that was opened, not whatever the name points
    // at later.
    if (::fstat(file.get(), &info) != 0)
        throw IoErrorFromErrno(errno, path.string());
    if (S_ISDIR(info.st_mode))
        throw IoErrorFromErrno(EISDIR, path.string());
    if (!S_ISREG(info.st_mode))
        throw IoErrorFromErrno(EACCES, path.string());
    return file;
}

int64_t SizeOfOpen(const FileDescriptor& file, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw IoErrorFromErrno(errno, path.string());
    return static_cast<int64_t>(info.st_size);
}

int64_t FileSizeOf(const std::filesystem::path& path) {
    FileDescriptor file = OpenForReading(path);
    return SizeOfOpen(file, path);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes) {
    FileDescriptor file = OpenForReading(path);
    int64_t size = SizeOfOpen(file, path);
    // Checked before the buffer is allocated, so an oversized file costs no memory; a size equal
    // to maxBytes is accepted.
    if (size > maxBytes) {
        throw FormatError(path.string() + ": the file holds " + std::to_string(size) +
                          " bytes, more than the " + std::to_string(maxBytes) +
                          " this reader accepts");
    }
    // Read one byte more than announced so that a file that grew meanwhile is noticed.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
    size_t got = ReadUpTo(file, bytes.data(), bytes.size(), path);
    if (static_cast<int64_t>(got) > size) {
        throw FormatError(path.string() + ": the file changed while it was read");
    }
    // A file that shrank meanwhile yields just the bytes that were read.
    bytes.resize(got);
    return bytes;
}

void WriteFileReplacing(const std::filesystem::path& path, const ProduceFile& produce) {
    StagedWrites writes;
    writes.Add(path, produce);
    writes.Commit();
}

void WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    StagedWrites writes;
    writes.Add(path, bytes);
    writes.Commit();
}

void WriteFileReplacing(const std::filesystem::path& path, std::string_view text) {
    // The view's bytes are written as they are, with no terminator added.
    WriteFileReplacing(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    FileDescriptor file = OpenForReading(path);
    std::string line;
    uint8_t chunk[4096];
    for (;;) {
        size_t got = ReadUpTo(file, chunk, sizeof chunk, path);
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == '\r' || chunk[i] == '\n')
                return line;
            line.push_back(static_cast<char>(chunk[i]));
        }
        // ReadUpTo returns a short chunk only at the end of the file, so a file without CR or LF
        // comes back whole.
        if (got < sizeof chunk)
            return line;
    }
}

}  // namespace huecast
