/*
 * Sorts a dropped or named file by its lower-cased last suffix, and takes the first local path
 * from drop data; a URL that is not a local file, such as an http one, gives nothing.
 */
#include "app/DroppedFile.h"

#include <QFileInfo>
#include <QUrl>

#include "imagefile/ImageFormats.h"

namespace huecast::app {

DroppedKind KindOfDroppedFile(const QString& path) {
    // So "Photo.ICC" counts as a profile.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == "icm" || extension == "icc")
        return DroppedKind::kProfile;
    if (IsReadableImageExtension(extension.toStdString()))
        return DroppedKind::kImage;
    return DroppedKind::kNone;
}

std::optional<QString> DroppedLocalFile(const QMimeData& data) {
    if (!data.hasUrls() || data.urls().isEmpty())
        return std::nullopt;
    const QUrl url = data.urls().first();
    if (!url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

}  // namespace huecast::app
