// File > Open Recent: the profiles loaded last, most recent first, kept in the user's settings
// (QSettings, organization and application "HueCast") from one run to the next.
#pragma once

#include <QStringList>

namespace huecast::app {

inline constexpr int kMaxRecentProfiles = 8;

// `path` (made absolute) first, then the others of `recent` without it, at most
// kMaxRecentProfiles in all.
QStringList WithRecentFirst(const QStringList& recent, const QString& path);

QStringList ReadRecentProfiles();
void WriteRecentProfiles(const QStringList& recent);

}  // namespace huecast::app
