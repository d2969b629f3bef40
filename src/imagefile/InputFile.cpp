/*
 * Reads a byte range of an open file with positioned reads, which leave the descriptor's offset
 * unchanged.
 */
#include "imagefile/InputFile.h"

#include <unistd.h>

#include <cerrno>

#include "common/Errors.h"

namespace huecast {

bool ReadExactlyAt(int fd, uint64_t offset, uint64_t length, uint8_t* into,
                   const std::string& path) {
    while (length > 0) {
        // pread may return fewer bytes than asked, so the loop advances and asks for the rest, and
        // it retries on EINTR.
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
