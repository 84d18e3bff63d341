/*
 * Turns the file names in a set's word folder into words and matches their syllables with the nine
 * tiles. readWords() passes each listed name through wordOf(), which yields a word only when
 * nameFault() finds nothing wrong. offeredWords() then keeps, in list order, the words for which
 * tileOf() finds a tile for every syllable. Nothing is remembered between calls.
 */
#include "board/words.h"

#include "board/upper_polish.h"
#include "folder/scan.h"

#include <QDir>

namespace words {

QString folderName()
{
    return QStringLiteral("wyrazy");
}

namespace {

QStringList partsOf(const QString &fileName)
{
    // Cutting at the first full stop, not the last, makes "ma-ma.2.wav" give "ma" and "ma".
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return fileName.left(dot).split(QLatin1Char('-'));
}

} // namespace

NameFault nameFault(const QString &fileName)
{
    // The first fault found is the one reported: "ma ma.wav" gives Space, though it also has only
    // one syllable.
    if (!folder::endsWithRecordingExtension(fileName.toUtf8()))
        return NameFault::NotRecording;
    if (fileName.contains(QLatin1Char(' ')))
        return NameFault::Space;
    const QStringList parts = partsOf(fileName);
    if (parts.size() < 2)
        return NameFault::OneSyllable;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return NameFault::EmptySyllable;
    }
    return NameFault::None;
}

std::optional<Word> wordOf(const QString &fileName)
{
    if (nameFault(fileName) != NameFault::None)
        return std::nullopt;
    const QStringList parts = partsOf(fileName);
    return Word{fileName, parts.join(QString()), parts};
}

QList<Word> readWords(const QString &setFolder)
{
    QStringList notUtf8;
    const QStringList names =
        folder::listRecordings(QDir(setFolder).filePath(folderName()), &notUtf8);
    QList<Word> found;
    for (const QString &name : names) {
        // Such a name holds replacement marks instead of its real bytes, so a path built from it
        // would not lead to the file.
        if (notUtf8.contains(name))
            continue;
        if (std::optional<Word> word = wordOf(name))
            found.append(*word);
    }
    return found;
}

QString recordingPath(const QString &setFolder, const Word &word)
{
    return QDir(QDir(setFolder).filePath(folderName())).filePath(word.file);
}

bool sameSyllable(const QString &tile, const QString &syllable)
{
    if (syllable.isEmpty())
        return false;
    return tile == syllable || UpperPolish(tile) == UpperPolish(syllable);
}

int tileOf(const QString &syllable, const std::array<QString, 9> &tiles)
{
    if (syllable.isEmpty())
        return -1;
    // Exact matches are tried on all tiles first: with "MA" on tile 0 and "ma" on tile 1, "ma"
    // gives 1, not 0.
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (tiles[k] == syllable)
            return int(k);
    }
    const QString key = UpperPolish(syllable);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (UpperPolish(tiles[k]) == key)
            return int(k);
    }
    return -1;
}

bool offered(const Word &word, const std::array<QString, 9> &tiles)
{
    // A tile may serve several syllables, so "ma-ma" needs just one "ma" tile.
    for (const QString &syllable : word.syllables) {
        if (tileOf(syllable, tiles) < 0)
            return false;
    }
    return !word.syllables.isEmpty();
}

QList<Word> offeredWords(const QList<Word> &all, const std::array<QString, 9> &tiles)
{
    QList<Word> on;
    for (const Word &word : all) {
        if (offered(word, tiles))
            on.append(word);
    }
    return on;
}

} // namespace words
