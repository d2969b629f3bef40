// What a file dropped onto the main window is, by its extension: a profile to load, an image to
// load, or neither.
#pragma once

#include <QMimeData>
#include <QString>
#include <optional>

namespace huecast::app {

enum class DroppedKind { kNone, kProfile, kImage };

// .icm and .icc are profiles; the extensions of the image formats table are the images Load
// Image reads; in any letter case.
DroppedKind KindOfDroppedFile(const QString& path);

// The dropped local file (the first, when several are), or nothing.
std::optional<QString> DroppedLocalFile(const QMimeData& data);

}  // namespace huecast::app
