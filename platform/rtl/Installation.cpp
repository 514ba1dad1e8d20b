/*
 * Maps a relative path with forward slashes to a real path below the installation root, resolving
 * the letter case one directory at a time.
 */
#include "platform/rtl/Installation.h"
#include <QDir>
#include <QStringList>

namespace {

QString EntryIgnoringCase(const QDir &dir, const QString &part) {
    if (dir.exists(part))
        return part;
    // Listed only when the exact spelling is absent; hidden entries count as well.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return entry;
    return part;
}

}   // namespace

QString ZorbixHome() {
    const QString home = qEnvironmentVariable("ZORBIX_HOME");
    return home.isEmpty() ? QDir::home().filePath(QStringLiteral("Zorbix")) : home;
}

QString ZorbixFile(const QString &relativePath) {
    QString path = ZorbixHome();
    for (const QString &part : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Each part is looked up in the directory already resolved, so the order matters.
        const QDir dir(path);
        path = dir.filePath(EntryIgnoringCase(dir, part));
    }
    return path;
}
