// The message texts users see, kept in one place so every caller says the same thing.
#pragma once

namespace huecast::msg {

// Input/output failures, as the top-level handler shows them.
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kInvalidFilename = "Invalid filename";
inline constexpr const char* kTooManyOpenFiles = "Too many open files";
inline constexpr const char* kFileAccessDenied = "File access denied";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kIoErrorFormat = "I/O error %d";
inline constexpr const char* kInvalidNumericInput = "Invalid numeric input";
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
// A save whose destination is a device, FIFO or socket: it is refused and left as it was.
inline constexpr const char* kNotRegularFile = "Not a regular file: nothing was written";

// Profile loading and the LUT tags.
inline constexpr const char* kSizeLine = "size = ";
inline constexpr const char* kProcessClut = "Process Clut ";
inline constexpr const char* kDone = "done";
inline constexpr const char* kTagCountCaption = "Tag Count = ";
inline constexpr const char* kProfileCaption = "Profile - ";

// File > Save before any profile was loaded: no dialog, nothing written.
inline constexpr const char* kNothingToSave = "No profile loaded, nothing to save";

// Wipes.
inline constexpr const char* kClutType1 = "clut type 1";
inline constexpr const char* kClutType2 = "clut type 2";

// Images.
inline constexpr const char* kUnsupportedImageType = "Unsupported image type ";
inline constexpr const char* kNotValidTiffSuffix = "> is not a valid TIFF file";
inline constexpr const char* kTiffNoPhotometric = "Error reading tag Photometric interpretation";
inline constexpr const char* kTiffNoWidth = "Error reading tag Image Width";
inline constexpr const char* kTiffNoHeight = "Error reading tag Image Height";
inline constexpr const char* kTiffNoCompression = "Error reading tag Compression";
inline constexpr const char* kTiffNoBitsPerSample = "Error reading tag Bits Per Sample";
inline constexpr const char* kTiffImageData = "Error reading image data";
inline constexpr const char* kTiffCompressed =
    "Cant read compressed RGB Full Color Image\r\rfeel free to implement this type of image\r"
    "and send it back to huecast@example.org";
// PROCESS before any image was loaded.
inline constexpr const char* kNoImageLoaded = "No image loaded";
// File > Save Image... before any image was loaded.
inline constexpr const char* kNoImageToSave = "No image to save: load an image first.";

// Running a pipeline whose switched-on stages have no tables to read.
inline constexpr const char* kNoProfileTables =
    "No profile loaded: checked table and CLUT stages pass colours through unchanged.";
// The same with the A2B clut stage checked, which reads a node of zeros; the second part when
// other stages are checked too, then a full stop.
inline constexpr const char* kNoProfileZeroNode =
    "No profile loaded: the checked A2B clut stage reads a node of zeros (L 0, a -100, b -100)";
inline constexpr const char* kNoProfileOthersPass =
    "; the other checked stages pass colours through unchanged";

// The update check and the version message.
inline constexpr const char* kVersionPrefix = "Version ";
inline constexpr const char* kAvailableSuffix = " available";
inline constexpr const char* kVersionInfoDownloadFailed =
    "An error ocurred while downloading the version info.";
inline constexpr const char* kUpdateDownloadFailed = "An error ocurred while downloading the file.";
inline constexpr const char* kWritingRedirection = "writing new redirection file";
inline constexpr const char* kLatestVersionPrefix = "You have the latest version (";
inline constexpr const char* kLatestVersionSuffix = ") installed";
inline constexpr const char* kWebVersionOlder = "The web version is older than yours????";
inline constexpr const char* kDownloadComplete =
    "download complete - manually unzip the file to install";
inline constexpr const char* kDownloadingVersionInfo = "Checking for a new version...";
inline constexpr const char* kDownloadingUpdate = "Downloading the update...";

}  // namespace huecast::msg
