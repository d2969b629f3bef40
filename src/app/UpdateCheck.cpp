#include "app/UpdateCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "common/Errors.h"
#include "common/FormatReal.h"
#include "common/Messages.h"
#include "common/Rounding.h"
#include "common/SafeFile.h"
#include "profile/SavePath.h"

namespace huecast::app {
namespace {

constexpr size_t kMaxVersionChars = 64;
// One address plus ten redirections: enough for any move of the server, and a loop of
// redirections cannot keep the command going.
constexpr int kMaxVersionFilesPerCheck = 11;
constexpr const char* kRedirectMarker = "redirect";
constexpr const char* kNotWebRedirectionPrefix =
    "The update server redirected to an address that is not http or https: ";
constexpr const char* kArchiveFilter =
    "Ping|*.PNG|Jpeg|*.JPG|BitMap|*.BMP|tif (uncompressed)|*.tif|zip|*.zip|All files|*";
constexpr const char* kArchiveExtension = "zip";
// Proposed when the version file's name has nothing left after its folder part.
constexpr const char* kFallbackArchiveName = "update.zip";

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() &&
           std::equal(
               lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
               [](char prefixChar, char textChar) { return prefixChar == AsciiLower(textChar); });
}

// updateurl.txt outlives the run and every later check starts from it, so a server must not be
// able to plant a file:, ftp: or other address there, even one the downloader would refuse.
bool IsWebAddress(std::string_view address) {
    return StartsWithIgnoringAsciiCase(address, "http://") ||
           StartsWithIgnoringAsciiCase(address, "https://");
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// A decimal number with a point: optional sign, digits with at most one point, an optional
// exponent. No "inf", "nan" or hexadecimal, which std::from_chars would otherwise take.
double ParseVersionNumber(std::string_view word) {
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    const bool startsLikeNumber =
        !word.empty() && ((word.front() >= '0' && word.front() <= '9') || word.front() == '.');
    double value = 0;
    const auto [end, error] =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    if (!startsLikeNumber || error != std::errc() || end != word.data() + word.size())
        throw HueCastError(msg::kInvalidNumericInput);
    return negative ? -value : value;
}

// Reads a text the way the version file is laid out: one number, then whole lines.
class VersionText {
  public:
    explicit VersionText(std::string_view text) : text_(text) {}

    double ReadNumber() {
        while (pos_ < text_.size() && IsBlankOrControl(text_[pos_]))
            ++pos_;
        if (pos_ >= text_.size())
            return 0;
        const size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < kMaxVersionChars &&
               !IsBlankOrControl(text_[pos_]))
            ++pos_;
        const double value = ParseVersionNumber(text_.substr(start, pos_ - start));
        while (pos_ < text_.size() && !IsLineEnd(text_[pos_]))
            ++pos_;
        SkipLineEnd();
        return value;
    }

    std::string ReadLine() {
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsLineEnd(text_[pos_]))
            ++pos_;
        std::string line(text_.substr(start, pos_ - start));
        SkipLineEnd();
        return line;
    }

  private:
    void SkipLineEnd() {
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

VersionFile ReadVersionFile(const std::filesystem::path& path, int64_t maxBytes) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path, maxBytes);
    return ParseVersionFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Under a failed download's box: the address, and the downloader's reason (an HTTP status, a
// refused connection, a time-out...).
std::string DownloadFailureDetail(const std::string& address, const DownloadResult& result) {
    std::string detail = "Address: ";
    detail += address;
    if (!result.detail.empty()) {
        detail += "\nReason: ";
        detail += result.detail;
    }
    return detail;
}

// The progress dialog is closed again before the caller shows any message about the result.
DownloadResult DownloadShowingProgress(Toolkit& toolkit, Downloader& downloader,
                                       const std::string& url,
                                       const std::filesystem::path& destination, int64_t maxBytes,
                                       const std::string& text) {
    std::unique_ptr<ProgressReporter> progress = toolkit.BeginProgress(text);
    return downloader.Download(url, destination, maxBytes, progress.get());
}

// The version file at the end of the redirections, or nothing when the command ends early.
std::optional<VersionFile> FetchVersionFile(Workspace& workspace, Toolkit& toolkit,
                                            Downloader& downloader, int64_t maxBytes) {
    const std::filesystem::path versionPath = workspace.startupFolder / kVersionFileName;
    for (int fetched = 1;; ++fetched) {
        ReadUpdateUrl(workspace);
        const DownloadResult result =
            DownloadShowingProgress(toolkit, downloader, workspace.updateAddress, versionPath,
                                    maxBytes, msg::kDownloadingVersionInfo);
        if (result.status == DownloadStatus::Cancelled)
            return std::nullopt;
        if (result.status == DownloadStatus::Failed) {
            toolkit.ShowErrorBox(msg::kVersionInfoDownloadFailed,
                                 DownloadFailureDetail(workspace.updateAddress, result));
            return std::nullopt;
        }
        VersionFile file = ReadVersionFile(versionPath, maxBytes);
        if (file.line2 != kRedirectMarker)
            return file;
        if (!IsWebAddress(file.line3)) {
            toolkit.ShowErrorBox(kNotWebRedirectionPrefix + file.line3, "");
            return std::nullopt;
        }
        toolkit.ShowMessage(msg::kWritingRedirection);
        // Written before the next fetch so that the move outlasts a failure further on.
        WriteFileReplacing(workspace.startupFolder / kUpdateUrlFileName, file.line3);
        if (fetched >= kMaxVersionFilesPerCheck)
            return file;
    }
}

// The save dialog is only offered a name: a folder part from the server, with either separator,
// must not choose where the download lands or climb out of the folder the dialog shows.
std::string ProposedArchiveName(std::string_view line2) {
    const size_t separator = line2.find_last_of("/\\");
    const std::string_view name =
        separator == std::string_view::npos ? line2 : line2.substr(separator + 1);
    if (name.empty() || name == "." || name == "..")
        return kFallbackArchiveName;
    return std::string(name);
}

// The folder of the last saved profile, else the start-up folder: a place the user chose.
std::string ArchiveStartFolder(const Workspace& workspace) {
    const std::optional<std::string> saved = ReadSavePath(workspace.startupFolder);
    if (saved && !saved->empty())
        return *saved;
    return workspace.startupFolder.string();
}

void OfferUpdate(const Workspace& workspace, const VersionFile& file, Toolkit& toolkit,
                 Downloader& downloader, int64_t maxBytes) {
    std::string caption = msg::kVersionPrefix;
    caption += FormatReal(file.version);
    caption += msg::kAvailableSuffix;
    if (!toolkit.AskYesOrNo(caption, file.line4, file.line5))
        return;

    FileDialogSpec request;
    request.filter = kArchiveFilter;
    request.defaultExtension = kArchiveExtension;
    request.proposedName = ProposedArchiveName(file.line2);
    request.startFolder = ArchiveStartFolder(workspace);
    const std::optional<std::string> target = toolkit.SaveFileDialog(request);
    if (!target)
        return;

    const DownloadResult result = DownloadShowingProgress(toolkit, downloader, file.line3, *target,
                                                          maxBytes, msg::kDownloadingUpdate);
    if (result.status == DownloadStatus::Failed)
        toolkit.ShowErrorBox(msg::kUpdateDownloadFailed, DownloadFailureDetail(file.line3, result));
    if (result.status == DownloadStatus::Complete)
        toolkit.ShowMessage(msg::kDownloadComplete);
}

}  // namespace

VersionFile ParseVersionFile(std::string_view text) {
    VersionText reader(text);
    VersionFile file;
    file.version = reader.ReadNumber();
    file.line2 = reader.ReadLine();
    file.line3 = reader.ReadLine();
    file.line4 = reader.ReadLine();
    file.line5 = reader.ReadLine();
    return file;
}

int CompareWithProgramVersion(double webVersion) {
    // The real form of the rounding: a huge announced version must not overflow an integer.
    const double thousandths = RoundHalfEvenReal((webVersion - ProgramVersion) * 1000);
    if (thousandths > 0)
        return 1;
    if (thousandths < 0)
        return -1;
    return 0;
}

void ReadUpdateUrl(Workspace& workspace) {
    const std::filesystem::path path = workspace.startupFolder / kUpdateUrlFileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (error)
            throw IoErrorFromErrno(error.value(), path.string());
        return;
    }
    workspace.updateAddress = ReadFirstLine(path);
}

void CheckUpdate(Workspace& workspace, Toolkit& toolkit, Downloader& downloader) {
    CheckUpdate(workspace, toolkit, downloader, UpdateSizeLimits{});
}

void CheckUpdate(Workspace& workspace, Toolkit& toolkit, Downloader& downloader,
                 const UpdateSizeLimits& limits) {
    const std::optional<VersionFile> file =
        FetchVersionFile(workspace, toolkit, downloader, limits.versionFileBytes);
    if (!file)
        return;
    const int comparison = CompareWithProgramVersion(file->version);
    if (comparison > 0) {
        OfferUpdate(workspace, *file, toolkit, downloader, limits.archiveBytes);
    } else if (comparison == 0) {
        std::string text = msg::kLatestVersionPrefix;
        text += FormatReal(file->version);
        text += msg::kLatestVersionSuffix;
        toolkit.ShowMessage(text);
    } else {
        toolkit.ShowMessage(msg::kWebVersionOlder);
    }
}

void ShowVersion(Toolkit& toolkit) {
    std::string text = msg::kVersionPrefix;
    text += FormatReal(ProgramVersion);
    toolkit.ShowMessage(text);
}

}  // namespace huecast::app
