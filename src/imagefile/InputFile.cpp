#include "imagefile/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Errors.h"

namespace huecast {

FileDescriptor OpenImageInput(const std::filesystem::path& path) {
    // O_NONBLOCK so that opening a FIFO cannot wait for a writer; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw IoErrorFromErrno(errno, path.string());
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw IoErrorFromErrno(errno, path.string());
    if (S_ISDIR(info.st_mode))
        throw IoErrorFromErrno(EISDIR, path.string());
    if (!S_ISREG(info.st_mode))
        throw IoErrorFromErrno(EACCES, path.string());
    return file;
}

uint64_t SizeOfImageInput(const FileDescriptor& file, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw IoErrorFromErrno(errno, path.string());
    return static_cast<uint64_t>(info.st_size);
}

bool ReadExactlyAt(int fd, uint64_t offset, uint64_t length, uint8_t* into,
                   const std::string& path) {
    while (length > 0) {
        const ssize_t got = ::pread(fd, into, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw IoErrorFromErrno(errno, path);
        if (got == 0)
            return false;
        into += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace huecast
