#include "common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "common/Errors.h"

namespace huecast {
namespace {

// Closes a file descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the close's own failure (a late write error on some file systems).
    int CloseReportingErrno() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

Fd OpenForReading(const std::filesystem::path& path) {
    // O_NONBLOCK so that a FIFO given by mistake cannot block the open; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw IoErrorFromErrno(errno, path.string());
    Fd file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw IoErrorFromErrno(errno, path.string());
    if (S_ISDIR(info.st_mode)) throw IoErrorFromErrno(EISDIR, path.string());
    if (!S_ISREG(info.st_mode)) throw IoErrorFromErrno(EACCES, path.string());
    return file;
}

int64_t SizeOfOpen(const Fd& file, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw IoErrorFromErrno(errno, path.string());
    return static_cast<int64_t>(info.st_size);
}

// Reads up to `count` bytes; returns how many were read (fewer only at the end of the file).
size_t ReadUpTo(const Fd& file, uint8_t* into, size_t count, const std::filesystem::path& path) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(file.get(), into + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno, path.string());
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void WriteAll(const Fd& file, std::span<const uint8_t> bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno, path);
        }
        done += static_cast<size_t>(put);
    }
}

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[96];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%u-%lld-%u", static_cast<int>(::getpid()),
                  counter++, static_cast<long long>(stamp % 1000000), attempt);
    std::string name = ".";
    name += path.filename().string();
    name += suffix;
    return path.parent_path() / name;
}

// Creates a new, empty temporary file beside `path` with the permissions the final file should
// have: those of the file it replaces, or the usual 0666 under the process's umask.
Fd CreateTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& tempPath) {
    struct stat old {};
    bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) throw IoErrorFromErrno(EISDIR, path.string());
    for (unsigned attempt = 0;; ++attempt) {
        tempPath = TemporaryNameBeside(path, attempt);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            Fd file(fd);
            if (replacing) (void)::fchmod(fd, old.st_mode & 07777);
            return file;
        }
        if (errno != EEXIST || attempt >= 100) throw IoErrorFromErrno(errno, path.string());
    }
}

}  // namespace

int64_t FileSizeOf(const std::filesystem::path& path) {
    Fd file = OpenForReading(path);
    return SizeOfOpen(file, path);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes) {
    Fd file = OpenForReading(path);
    int64_t size = SizeOfOpen(file, path);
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
    bytes.resize(got);
    return bytes;
}

void WriteFileReplacing(const std::filesystem::path& path, const std::function<void(const WritePiece&)>& produce) {
    std::filesystem::path tempPath;
    Fd file = CreateTemporaryBeside(path, tempPath);
    try {
        produce([&](std::span<const uint8_t> piece) { WriteAll(file, piece, path.string()); });
        if (::fsync(file.get()) != 0 && errno != EINVAL) throw IoErrorFromErrno(errno, path.string());
        if (int err = file.CloseReportingErrno(); err != 0) throw IoErrorFromErrno(err, path.string());
        if (::rename(tempPath.c_str(), path.c_str()) != 0) throw IoErrorFromErrno(errno, path.string());
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
}

void WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    WriteFileReplacing(path, [bytes](const WritePiece& write) { write(bytes); });
}

void WriteFileReplacing(const std::filesystem::path& path, std::string_view text) {
    WriteFileReplacing(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    Fd file = OpenForReading(path);
    std::string line;
    uint8_t chunk[4096];
    for (;;) {
        size_t got = ReadUpTo(file, chunk, sizeof chunk, path);
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == '\r' || chunk[i] == '\n') return line;
            line.push_back(static_cast<char>(chunk[i]));
        }
        if (got < sizeof chunk) return line;
    }
}

}  // namespace huecast
