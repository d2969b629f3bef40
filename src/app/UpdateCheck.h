// About > Check Update and About > Version: the version file on the web, its redirections to a
// new address, and the download of a newer release, which the user unpacks by hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/Downloader.h"
#include "app/Toolkit.h"
#include "app/Workspace.h"

namespace huecast::app {

// This build's version, compared with the one the version file announces.
inline constexpr double ProgramVersion = 1.3;

// Where the version file is fetched from until updateurl.txt says otherwise. The host is a
// reserved placeholder until HueCast has a download server of its own.
inline constexpr const char* kDefaultUpdateAddress =
    "http://updates.example.org/dozuv/huecast/hcversion.txt";

// Both live in the folder HueCast was started from.
inline constexpr const char* kVersionFileName = "hcversion.txt";
inline constexpr const char* kUpdateUrlFileName = "updateurl.txt";

// The most the update check takes from the server, so that a hostile or broken server cannot
// fill the disk. A real version file is a few hundred bytes; a release archive is far below 2 GiB.
inline constexpr int64_t kMaxVersionFileBytes = 1024 * 1024;
inline constexpr int64_t kMaxUpdateArchiveBytes = int64_t{2} * 1024 * 1024 * 1024;

// The limits one check applies; tests lower them rather than serve gigabytes.
struct UpdateSizeLimits {
    int64_t versionFileBytes = kMaxVersionFileBytes;  // also what the reader accepts
    int64_t archiveBytes = kMaxUpdateArchiveBytes;
};

// A version file, line by line.
struct VersionFile {
    double version = 0;  // the first item of the file
    std::string line2;   // "redirect", or the proposed file name of the update archive
    std::string line3;   // after "redirect" the new update address, else the archive's URL
    std::string line4;   // the question's first line
    std::string line5;   // the question's second line
};

// Reads a version file from its bytes, any bytes. The version is the first run of up to 64
// characters above the space, after any blanks, control characters and line ends; the rest of
// its line is skipped, and a file with nothing in it reads as version 0. The next four lines
// follow whole (CR LF, LF or CR ends a line); a missing line is empty. Throws HueCastError
// "Invalid numeric input" when the version is not a decimal number.
VersionFile ParseVersionFile(std::string_view text);

// -1, 0 or 1 as `webVersion` is older than, the same as or newer than ProgramVersion, compared
// in thousandths rounded half to even, so that 1.3004 and 1.2996 both count as 1.3.
int CompareWithProgramVersion(double webVersion);

// Replaces workspace.updateAddress with the first line of updateurl.txt in the start-up folder,
// if that file exists. Throws IoError when it exists but cannot be read.
void ReadUpdateUrl(Workspace& workspace);

// The Check Update command. Network failures, a version file or archive larger than its limit,
// and a redirection to an address that is not http:// or https:// end it with an error box (a
// failed download's box says under its text "Address: <url>" and "Reason: <why>"); a
// cancelled download ends it silently; a version file or updateurl.txt that cannot be read or
// written throws (IoError, FormatError, or HueCastError "Invalid numeric input") for the
// top-level handler. The archive's save dialog proposes the base name of line 2 (or
// "update.zip") and starts in the folder of savepath.txt, else in the start-up folder; an
// unreadable savepath.txt throws IoError. The first form uses the limits above.
void CheckUpdate(Workspace& workspace, Toolkit& toolkit, Downloader& downloader);
void CheckUpdate(Workspace& workspace, Toolkit& toolkit, Downloader& downloader,
                 const UpdateSizeLimits& limits);

// The Version command: "Version 1.3".
void ShowVersion(Toolkit& toolkit);

}  // namespace huecast::app
