#include "board/recording.h"

#include "board/upper_polish.h"
#include "folder/scan.h"

#include <QFileInfo>

namespace {

// The path of `found` in the folder when it is still a regular file (or a
// link to one); otherwise an empty text.
QString pathIfFile(const QString &syllableDir, const QString &found)
{
    if (found.isNull())
        return QString();
    const QString path = syllableDir + found;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QString();
    return path;
}

} // namespace

QString findRecording(const QString &syllableDir, const QString &syllable,
                      const QStringList &entries)
{
    const QString wanted = syllable + QStringLiteral(".wav");
    QString found;
    if (entries.contains(wanted)) {
        found = wanted;
    } else {
        // Letter case set aside: both names in upper case.
        const QString key = UpperPolish(wanted);
        for (const QString &entry : entries) {
            if (UpperPolish(entry) == key) {
                found = entry;
                break;
            }
        }
    }
    return pathIfFile(syllableDir, found);
}

QString findRecording(const QString &syllableDir, const QString &syllable,
                      const folder::Recordings &entries)
{
    const QString wanted = syllable + QStringLiteral(".wav");
    if (entries.contains(wanted))
        return pathIfFile(syllableDir, wanted);
    // Letter case set aside: both names in upper case.
    const QString key = UpperPolish(wanted);
    return pathIfFile(syllableDir,
                      entries.firstWhere([&](const QString &entry) { return UpperPolish(entry) == key; }));
}
