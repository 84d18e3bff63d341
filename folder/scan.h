#pragma once
// The syllable folder: which of its files are recordings, their order, the
// checks on their names and the texts shown about them. Plain functions, so
// that they can be used without any window.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace folder {

// The path delimiter of this platform.
inline constexpr QChar Delimiter = QLatin1Char('/');

// The mask of a recording's name, matched without regard to letter case.
QString recordingMask();
bool matchesRecordingMask(const QString &name);

// The folder to list for a folder text: the text with the delimiter
// appended when it lacks one (so the empty text lists the root folder).
QString listingPath(const QString &folderText);

// Puts names into list order: alphabetical over the whole name, letter case
// ignored, by the collation of `locale`; names that the collation holds
// equal (such as "BA.wav" and "ba.wav") keep a stable order by their bytes.
void sortNames(QStringList &names, const QLocale &locale = QLocale::system());

// The recordings directly in the folder named by `folderText`, in list
// order: regular files (or links to one), not hidden, whose name matches
// the mask. Directories, pipes, sockets and devices never count and are
// never opened. A folder that is missing or unreadable gives no names.
QStringList listRecordings(const QString &folderText, const QLocale &locale = QLocale::system());

// The result of the name check.
enum class NameOffence { None, Space, OneLetter };

struct NameCheck {
    bool pass = true;
    NameOffence kind = NameOffence::None;
    QString name; // the first offending name; empty on a pass
};

// Walks the names in order and stops at the first one that contains a space,
// or that is exactly five bytes long (in UTF-8) and is not exactly "I.wav".
NameCheck checkNames(const QStringList &names);

// Texts of the messages about a folder.
QString offenceMessage(NameOffence kind, const QString &name);
QString noRecordingsMessage();
QString tooManyMessage();
QString countCaption(int count);

// The default folder below the given working folder: the working folder,
// then the delimiter, "Zasoby", the delimiter and "Zasoby_1".
QString defaultFolder(const QString &workingFolder);

} // namespace folder
