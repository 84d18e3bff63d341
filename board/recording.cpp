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

// The first entry whose syllable is `syllable`, byte for byte, else with
// letter case set aside, or a null text. `firstWhere` walks the entries in
// list order.
template<typename FirstWhere>
QString bySyllable(const QString &syllable, FirstWhere firstWhere)
{
    if (syllable.isEmpty())
        return QString();
    QString found = firstWhere([&](const QString &entry) { return syllableOfEntry(entry) == syllable; });
    if (found.isNull()) {
        const QString key = UpperPolish(syllable);
        found = firstWhere([&](const QString &entry) { return UpperPolish(syllableOfEntry(entry)) == key; });
    }
    return found;
}

} // namespace

QString syllableOfEntry(const QString &entry)
{
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : entry.left(dot);
}

QString recordingOfEntry(const QString &syllableDir, const QString &entry)
{
    return entry.isEmpty() ? QString() : pathIfFile(syllableDir, entry);
}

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
    if (found.isNull()) {
        found = bySyllable(syllable, [&](const auto &match) {
            for (const QString &entry : entries) {
                if (match(entry))
                    return entry;
            }
            return QString();
        });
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
    QString found = entries.firstWhere([&](const QString &entry) { return UpperPolish(entry) == key; });
    if (found.isNull())
        found = bySyllable(syllable, [&](const auto &match) { return entries.firstWhere(match); });
    return pathIfFile(syllableDir, found);
}
