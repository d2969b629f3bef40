/*
 * Reads and replaces savepath.txt in the start-up folder through SafeFile's line reader and its
 * replacing writer.
 */
#include "profile/SavePath.h"

#include <system_error>

#include "common/SafeFile.h"

namespace huecast {

std::optional<std::string> ReadSavePath(const std::filesystem::path& startupFolder) {
    const auto file = startupFolder / kSavePathFile;
    std::error_code ec;
    // The error_code form of exists never throws, so a check that fails counts as no file.
    if (!std::filesystem::exists(file, ec))
        return std::nullopt;
    return ReadFirstLine(file);
}

void WriteSavePath(const std::filesystem::path& startupFolder, std::string_view folder) {
    WriteFileReplacing(startupFolder / kSavePathFile, folder);
}

}  // namespace huecast
