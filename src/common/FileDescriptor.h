// A POSIX file descriptor that is closed when it goes out of scope.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace huecast {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the close's own failure (a late write error on some file systems).
    int CloseReportingErrno() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Writes every byte of `bytes` to `fd`, retrying after interruptions. Throws IoError naming `path`.
void WriteAllTo(int fd, std::span<const uint8_t> bytes, const std::string& path);

// A safe write ends with fsync, which waits until the whole file is on the disk. Told of each
// write, this starts the disk on what has been written every few megabytes, while the writer
// goes on producing the rest, so that the fsync finds little left to wait for. Only a hint:
// where the system does not take it nothing changes.
class WritebackPacer {
  public:
    void Wrote(int fd, size_t bytes);

  private:
    size_t sinceLast_ = 0;
};

}  // namespace huecast
