/*
 * Turns folder names on disk into the entries of a menu, reading directories only. Both set lists
 * start from the same unsorted listing and put it in order themselves. For the bundled course,
 * bundledSetLabel decides both whether a folder belongs and what its entry says, so the menu text
 * and the membership test can't drift apart.
 */
#include "folder/sets.h"

#include "folder/scan.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace folder {

namespace {

// "NN_rest": the number and the syllables joined by '-'.
const QRegularExpression &numberedName()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]+)_(.+)$"));
    return re;
}

// The folders directly in `folderPath`, not hidden, by name as listed.
QStringList subfolders(const QString &folderPath)
{
    // QDir takes an empty path as the current directory, so without this test an unset folder
    // would list whatever the program was started in.
    if (folderPath.isEmpty())
        return {};
    return QDir(folderPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

} // namespace

QString bundledSetLabel(const QString &folderName)
{
    if (folderName == QLatin1String("Zasoby_1"))
        return QStringLiteral("Zestaw podstawowy");
    if (folderName == QLatin1String("Zasoby_2"))
        return QStringLiteral("Polskie litery");
    const QRegularExpressionMatch m = numberedName().match(folderName);
    if (!m.hasMatch())
        return QString();
    // The number keeps its leading zeros here, though sorting goes by its value.
    QString syllables = m.captured(2);
    syllables.replace(QLatin1Char('-'), QLatin1Char(' '));
    return m.captured(1) + QLatin1Char(' ') + syllables;
}

QList<SetEntry> bundledSets(const QString &bundledFolder)
{
    // Course position: the two named sets first, then by number, then by
    // name for two folders of one number.
    struct Ranked {
        // `group` is 0 or 1 for the two named sets and 2 for the numbered ones; only group 2 fills
        // in `number`. Compared as numbers, "2_a" comes before "10_b", which text order would
        // reverse. "01_a" and "1_a" tie at 1 and fall back to the name. Digits too many for 64
        // bits convert to 0 and so sort first in their group.
        int group;
        qulonglong number;
        QString name;
    };
    QList<Ranked> ranked;
    for (const QString &name : subfolders(bundledFolder)) {
        // Past this test a name is one of the two named ones or matches the pattern, so
        // captured(1) below has digits to convert.
        if (bundledSetLabel(name).isEmpty())
            continue;
        if (name == QLatin1String("Zasoby_1"))
            ranked.append({0, 0, name});
        else if (name == QLatin1String("Zasoby_2"))
            ranked.append({1, 0, name});
        else
            ranked.append({2, numberedName().match(name).captured(1).toULongLong(), name});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return std::tie(a.group, a.number, a.name) < std::tie(b.group, b.number, b.name);
    });
    const QDir dir(bundledFolder);
    QList<SetEntry> sets;
    for (const Ranked &r : ranked)
        sets.append({dir.filePath(r.name), bundledSetLabel(r.name)});
    return sets;
}

QList<SetEntry> userSets(const QString &userFolder)
{
    QStringList names = subfolders(userFolder);
    sortNames(names);
    const QDir dir(userFolder);
    QList<SetEntry> sets;
    for (const QString &name : std::as_const(names))
        sets.append({dir.filePath(name), name});
    return sets;
}

QString userSetsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/kirela/Zestawy");
}

QString folderIdentity(const QString &folderText)
{
    if (folderText.isEmpty())
        return QString();
    const QFileInfo info(folderText);
    // canonicalFilePath gives an empty text for a path that doesn't exist. A path to a plain file
    // is also sent to the fallback, which leaves links unresolved.
    const QString real = info.isDir() ? info.canonicalFilePath() : QString();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

} // namespace folder
