#pragma once
// The words of a set: the recordings in its subfolder "wyrazy", each named
// by its syllables joined with "-" ("ma-ma.wav" is the word "mama", made of
// "ma" and "ma"). A word is offered on a board when each of its syllables
// is on one of the tiles. Plain functions; they only read folders.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace words {

// The subfolder of a set that holds its words.
QString folderName();

struct Word {
    QString file;          // the file name in the words' folder
    QString text;          // the word as written: its syllables joined
    QStringList syllables; // at least two, none empty

    bool operator==(const Word &) const = default;
};

// Why a file name gives no word (see wordOf()).
enum class NameFault {
    None,
    NotRecording,  // it does not end in ".wav" (any letter case)
    Space,         // it holds a space
    OneSyllable,   // no "-" before its first full stop ("mama.wav")
    EmptySyllable, // a "-" with no syllable on one side ("ma--ma.wav", "-ma.wav")
};

// The one rule for a word's file name: the part before the first full stop,
// split at each "-", is the word's syllables, at least two and none empty.
NameFault nameFault(const QString &fileName);

// The word a file name gives, or nothing when nameFault() finds a fault.
std::optional<Word> wordOf(const QString &fileName);

// The words in `setFolder`'s subfolder, in list order (the recordings'
// order), the names that give no word left out. A set without the
// subfolder has none.
QList<Word> readWords(const QString &setFolder);

// The path of `word`'s recording in `setFolder`.
QString recordingPath(const QString &setFolder, const Word &word);

// Whether a word's syllable is a tile's syllable, compared as a tile's
// syllable is compared with the recordings: byte for byte, or else with
// letter case set aside (UpperPolish on both). An empty syllable matches
// nothing.
bool sameSyllable(const QString &tile, const QString &syllable);

// The tile that carries `syllable`: the first whose syllable is the same
// byte for byte, else the first that is the same with letter case set
// aside; -1 for none.
int tileOf(const QString &syllable, const std::array<QString, 9> &tiles);

// Whether each of `word`'s syllables is on one of the tiles.
bool offered(const Word &word, const std::array<QString, 9> &tiles);

// The words offered on the tiles, in their order.
QList<Word> offeredWords(const QList<Word> &all, const std::array<QString, 9> &tiles);

} // namespace words
