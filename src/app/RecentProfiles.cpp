/*
 * Keeps the recent-profile list. WithRecentFirst builds it, and ReadRecentProfiles and
 * WriteRecentProfiles load and store it as UTF-8 lines in the settings folder.
 */
#include "app/RecentProfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/Errors.h"
#include "common/SafeFile.h"

namespace huecast::app {
namespace {

constexpr const char* kFileName = "recent-profiles.txt";
constexpr int64_t kMaxListBytes = 64 * 1024;  // eight paths; a longer file was not written here

QString Absolute(const QString& path) {
    // cleanPath drops "." and ".." parts, so two spellings of one path compare equal.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

QStringList WithRecentFirst(const QStringList& recent, const QString& path) {
    // Example: recent [A, B, C] and path B give [B, A, C]; the entries are compared in absolute
    // form but kept as they were written.
    QStringList list{Absolute(path)};
    for (const QString& other : recent)
        if (list.size() < kMaxRecentProfiles && Absolute(other) != list.front())
            list << other;
    return list;
}

std::filesystem::path DefaultSettingsFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "HueCast";
}

QStringList ReadRecentProfiles(const std::filesystem::path& folder) {
    std::vector<uint8_t> bytes;
    try {
        // A read that throws HueCastError yields an empty list instead of an error.
        bytes = ReadFileBytes(folder / kFileName, kMaxListBytes);
    } catch (const HueCastError&) {
        return {};
    }
    QStringList recent = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<qsizetype>(bytes.size()))
                             .split('\n', Qt::SkipEmptyParts);
    return recent.mid(0, kMaxRecentProfiles);  // a list written by hand may be longer
}

void WriteRecentProfiles(const std::filesystem::path& folder, const QStringList& recent) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);  // a failure shows in the write below
    std::string text;
    for (const QString& path : recent)
        if (!path.contains('\n'))
            text += path.toStdString() + "\n";  // a line per path
    WriteFileReplacing(folder / kFileName, std::string_view(text));
}

}  // namespace huecast::app
