#include "board/recording.h"

#include "board/upper_polish.h"

#include <QFileInfo>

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
    if (found.isNull())
        return QString();

    const QString path = syllableDir + found;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QString();
    return path;
}
