#include "folder/sets.h"

#include "folder/scan.h"
#include "platform/file_io.h"
#include "folder/system_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>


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

// The folders directly in `folderPath`, not hidden, by their names in the
// bytes the folder holds (Qt's own listing leaves out every name that is
// not UTF-8).
QList<QByteArray> subfolderBytes(const QString &folderPath)
{
    QList<QByteArray> out;
    if (folderPath.isEmpty())
        return out;
    platform::listFolder(
        folderPath, [](const QByteArray &raw) { return !raw.startsWith('.'); },
        [&out](const QByteArray &raw) { out.append(raw); }, platform::EntryKind::Folder);
    return out;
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

bool isCourseStep(const QString &folderName)
{
    return numberedName().match(folderName).hasMatch();
}

QList<SetEntry> userSets(const QString &userFolder)
{
    // Each name by its text; the bytes of those that are not UTF-8.
    QMultiHash<QString, QByteArray> notText;
    QStringList names;
    for (const QByteArray &raw : subfolderBytes(userFolder)) {
        bool valid = true;
        const QString name = decodeFileName(raw, &valid);
        if (!valid || !bytesAreText(raw))
            notText.insert(name, raw);
        names.append(name);
    }
    sortNames(names);
    const QDir dir(userFolder);
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    QList<SetEntry> sets;
    for (const QString &name : std::as_const(names)) {
        // Two names that read alike each get their own bytes.
        const auto raw = notText.find(name);
        if (raw == notText.end()) {
            sets.append({dir.filePath(name), name});
        } else {
            sets.append({pathFromBytes(base + *raw), name});
            notText.erase(raw);
        }
    }
    return sets;
}

namespace {

// The first `count` letters of `text` (a letter outside the basic plane
// kept whole), or all of it.
QString firstLetters(const QString &text, int count)
{
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

// A long text cut for a range's name.
QString shortened(const QString &text)
{
    constexpr int Longest = 24;
    return text.size() <= Longest ? text : firstLetters(text, Longest - 1) + QChar(0x2026);
}

// The first and the last text a menu entry stands for.
QString firstText(const QStringList &labels, const SetMenuEntry &e);
QString lastText(const QStringList &labels, const SetMenuEntry &e)
{
    if (!e.isGroup())
        return labels.at(e.set);
    return e.entries.isEmpty() ? e.label : lastText(labels, e.entries.last());
}
QString firstText(const QStringList &labels, const SetMenuEntry &e)
{
    if (!e.isGroup())
        return labels.at(e.set);
    return e.entries.isEmpty() ? e.label : firstText(labels, e.entries.first());
}

// Neighbouring entries put into ranges, and those again, until one menu
// holds them: the ranges as even as they can be.
QList<SetMenuEntry> packed(const QStringList &labels, QList<SetMenuEntry> entries, int rows)
{
    while (entries.size() > rows) {
        const qsizetype groups = (entries.size() + rows - 1) / rows;
        QList<SetMenuEntry> ranges;
        qsizetype from = 0;
        for (qsizetype g = 0; g < groups; ++g) {
            const qsizetype to = entries.size() * (g + 1) / groups;
            if (to - from == 1) {
                ranges.append(entries.at(from));
                from = to;
                continue;
            }
            SetMenuEntry range;
            range.entries = entries.mid(from, to - from);
            range.label = shortened(firstText(labels, range.entries.first())) + QStringLiteral(" – ")
                          + shortened(lastText(labels, range.entries.last()));
            ranges.append(range);
            from = to;
        }
        entries = ranges;
    }
    return entries;
}

QList<SetMenuEntry> byLetters(const QStringList &labels, const QList<int> &sets, int letters, int rows)
{
    QList<SetMenuEntry> entries;
    if (sets.size() <= rows) {
        for (int i : sets)
            entries.append({labels.at(i), i, {}});
        return entries;
    }
    // The sets by their first `letters` letters, letter case ignored, in
    // the order the groups first come.
    QStringList keys;
    QHash<QString, QList<int>> groups;
    bool longer = false; // some text goes on past these letters
    for (int i : sets) {
        const QString head = firstLetters(labels.at(i), letters);
        longer = longer || head.size() < labels.at(i).size();
        const QString key = head.toCaseFolded();
        auto it = groups.find(key);
        if (it == groups.end()) {
            keys.append(key);
            groups.insert(key, {i});
        } else {
            it->append(i);
        }
    }
    if (keys.size() == 1) {
        if (longer)
            return byLetters(labels, sets, letters + 1, rows);
        // Texts that differ in letter case alone.
        for (int i : sets)
            entries.append({labels.at(i), i, {}});
        return packed(labels, entries, rows);
    }
    for (const QString &key : std::as_const(keys)) {
        const QList<int> &members = groups[key];
        if (members.size() == 1) {
            entries.append({labels.at(members.first()), members.first(), {}});
            continue;
        }
        // The group's name: its letters as its first set writes them, the
        // first one a capital.
        const QString head = firstLetters(labels.at(members.first()), letters);
        const QString capital = firstLetters(head, 1);
        SetMenuEntry group;
        group.label = capital.toUpper() + head.mid(capital.size());
        group.entries = byLetters(labels, members, letters + 1, rows);
        entries.append(group);
    }
    return packed(labels, entries, rows);
}

} // namespace

QList<SetMenuEntry> arrangeByLetters(const QStringList &labels, int rows)
{
    rows = std::max(rows, 2);
    QList<int> all(labels.size());
    std::iota(all.begin(), all.end(), 0);
    return byLetters(labels, all, 1, rows);
}

QList<SetMenuEntry> arrangeInRanges(const QStringList &labels, int rows)
{
    rows = std::max(rows, 2);
    QList<SetMenuEntry> entries;
    for (int i = 0; i < labels.size(); ++i)
        entries.append({labels.at(i), i, {}});
    return packed(labels, entries, rows);
}

QString userSetsFolder()
{
    return platform::userDataFolder() + Delimiter + QStringLiteral("kirela") + Delimiter
           + QStringLiteral("Zestawy");
}

QString folderIdentity(const QString &folderText)
{
    if (folderText.isEmpty())
        return QString();
    const QFileInfo info(folderText);
    const QString real = info.isDir() ? info.canonicalFilePath() : QString();
    if (real.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    // A real path that is not UTF-8 reads with replacement marks, the same
    // for two names that differ only in those bytes.
    if (real.contains(QChar(QChar::ReplacementCharacter))) {
        const QString id = platform::fileIdentity(folderText);
        if (!id.isEmpty())
            return real + QLatin1Char('#') + id;
    }
    return real;
}

} // namespace folder
