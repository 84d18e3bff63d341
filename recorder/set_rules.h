#pragma once
// The rules of a recorded set: where the sets live, which names a set and
// its syllables may have, and the messages shown beside a field that breaks
// them. Plain functions, usable without any window.

#include <QString>
#include <QStringList>

namespace recorder {

// How long a set's name may be, in characters.
inline constexpr int MaxSetNameLength = 64;
// The rows of the recorder: one for each tile.
inline constexpr int RowCount = 9;

// The folder of the user's own sets: $XDG_DATA_HOME/kirela/Zestawy, or
// ~/.local/share/kirela/Zestawy when XDG_DATA_HOME is unset, empty or not an
// absolute path; on Windows %APPDATA%\kirela\Zestawy (folder::userSetsFolder).
QString setsFolder();
// The folder of the set named `name` (which must pass setNameProblem()).
QString setFolder(const QString &name);

// What is wrong with a set's name, as shown beside the field; empty when
// the name may be used.
QString setNameProblem(const QString &name);

// What is wrong with one syllable on its own, as shown beside its row;
// empty when it is good or empty (an empty row is skipped). The syllable
// becomes the recording's name `syllable`.wav, checked by the folder's own
// rules first.
QString syllableProblem(const QString &syllable);

// The message of every row, in row order: syllableProblem(), or, for a
// good syllable that an earlier row holds already (letter case ignored),
// the message naming that row.
QStringList syllableProblems(const QStringList &syllables);

// What is wrong with a word typed with "-" between its syllables
// ("ma-ma"), as shown beside its row; empty when it is good or empty. The
// word becomes the recording `word`.wav in the set's words' folder, and
// its name must pass the rule the board reads words' names with
// (words::nameFault) and hold nothing a file name cannot.
QString wordProblem(const QString &word);

// The message of every word row, in row order: wordProblem(), or, for a
// good word that an earlier row holds already (letter case ignored), the
// message naming that row.
QStringList wordProblems(const QStringList &words);

// A word's recording's file name in the words' folder: `word`.wav.
QString wordRecordingName(const QString &word);

// The word as it is spoken: its syllables joined ("ma-ma" is "mama").
QString wordSpoken(const QString &word);

// The recording's file name for a syllable: `syllable`.wav, and for a
// syllable of a single byte other than "I" (a vowel such as "a")
// `syllable`.1.wav, which the folder's one-letter rule lets pass.
QString recordingName(const QString &syllable);
// The syllable of a recording's file name: the name before its first full
// stop ("a.1.wav" is "a").
QString syllableOf(const QString &fileName);

} // namespace recorder
