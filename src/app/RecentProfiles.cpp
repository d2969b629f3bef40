#include "app/RecentProfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace huecast::app {
namespace {

constexpr const char* kKey = "recentProfiles";

QSettings UserSettings() { return QSettings("HueCast", "HueCast"); }

QString Absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

QStringList WithRecentFirst(const QStringList& recent, const QString& path) {
    QStringList list{Absolute(path)};
    for (const QString& other : recent)
        if (list.size() < kMaxRecentProfiles && Absolute(other) != list.front()) list << other;
    return list;
}

QStringList ReadRecentProfiles() {
    QStringList recent = UserSettings().value(kKey).toStringList();
    recent.removeAll(QString());
    return recent.mid(0, kMaxRecentProfiles);  // a list written by hand may be longer
}

void WriteRecentProfiles(const QStringList& recent) { UserSettings().setValue(kKey, recent); }

}  // namespace huecast::app
