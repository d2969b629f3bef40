// File > Open Recent: the profiles loaded last, most recent first, kept from one run to the next
// in recent-profiles.txt (one absolute path per line, UTF-8) in HueCast's settings folder,
// written like every other file of HueCast: to a temporary name, then renamed.
#pragma once

#include <QStringList>
#include <filesystem>

namespace huecast::app {

inline constexpr int kMaxRecentProfiles = 8;

// `path` (made absolute) first, then the others of `recent` without it, at most
// kMaxRecentProfiles in all.
QStringList WithRecentFirst(const QStringList& recent, const QString& path);

// The user's settings folder: HueCast/ in the desktop's configuration folder
// (~/.config/HueCast).
std::filesystem::path DefaultSettingsFolder();

// The list kept in `folder`; empty when there is none or it cannot be read (it is a convenience:
// a missing or unreadable list never stops a command).
QStringList ReadRecentProfiles(const std::filesystem::path& folder);
// Makes `folder` when it is missing. Throws IoError.
void WriteRecentProfiles(const std::filesystem::path& folder, const QStringList& recent);

}  // namespace huecast::app
