/*
 * IoErrorText sorts errno values into a few standard user texts, and formats any other value as a
 * number through kIoErrorFormat. IoErrorFromErrno pairs that text with the path.
 */
#include "common/Errors.h"

#include <cerrno>
#include <cstdio>

#include "common/Messages.h"

namespace huecast {

std::string IoErrorText(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return msg::kFileNotFound;
        case ENAMETOOLONG:
        case ENOTDIR:
        case ELOOP:  // symbolic links that lead round in a circle name no file
        case EINVAL:
        case EILSEQ:
            return msg::kInvalidFilename;
        case EMFILE:
        case ENFILE:
            return msg::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return msg::kFileAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return msg::kDiskFull;
        default: {
            // snprintf truncates output longer than 64 bytes instead of overrunning the buffer.
            char text[64];
            std::snprintf(text, sizeof text, msg::kIoErrorFormat, errnoValue);
            return text;
        }
    }
}

IoError IoErrorFromErrno(int errnoValue, const std::string& path) {
    return IoError(IoErrorText(errnoValue), path);
}

}  // namespace huecast
