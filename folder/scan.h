#pragma once
// The syllable folder: which of its files are recordings, their order, the
// checks on their names and the texts shown about them. Plain functions, so
// that they can be used without any window.

#include "platform/paths.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCollator;

namespace folder {

// The path delimiter of this platform: "/", or "\" on Windows.
inline const QChar &Delimiter = platform::PathDelimiter;

// Whether a file name, in the bytes the folder holds, ends in ".wav" in any
// letter case: the filter of the listing.
bool endsWithRecordingExtension(const QByteArray &name);

// The folder to list for a folder text: the text with the delimiter
// appended when it lacks one (so the empty text lists the root folder).
QString listingPath(const QString &folderText);

// The locale whose collation gives the list order: Polish, whatever the
// user's own locale is, since the syllables are Polish.
QLocale listLocale();

// Puts names into list order: alphabetical over the whole name in Polish
// (a, ą, b, c, ć, ... z, ź, ż), letter case ignored; names that the
// collation holds equal (such as "BA.wav" and "ba.wav") keep a stable order
// by their bytes.
void sortNames(QStringList &names);

// A folder's recordings, put into list order (as sortNames does) only as
// far as they are asked for: the board needs the first nine and the count,
// the name check the first offending name, and only the settings dialog's
// list needs them all. With 100 000 names, ordering the first nine takes a
// pass over the names where ordering them all takes seventeen.
class Recordings {
public:
    Recordings() = default;
    // The names in the folder's own order.
    explicit Recordings(QStringList names);

    qsizetype size() const { return qsizetype(names_.size()); }
    bool isEmpty() const { return names_.isEmpty(); }
    // The name at `pos` in list order. The first name asked for beyond
    // those already in order puts them all in order.
    QString at(qsizetype pos) const;
    // The first `n` names (or all there are) in list order.
    QStringList first(qsizetype n) const;
    // All names in list order.
    QStringList all() const;
    // Whether `name` is among them.
    bool contains(const QString &name) const { return names_.contains(name); }
    // The first name in list order for which `match` holds, or a null text.
    QString firstWhere(const std::function<bool(const QString &)> &match) const;

private:
    // Puts the first `n` positions of order_ in list order.
    void orderUpTo(qsizetype n) const;
    bool before(const QCollator &collator, int a, int b) const;

    QStringList names_;           // in the folder's own order
    mutable std::vector<int> order_; // indices into names_
    mutable qsizetype ordered_ = 0; // order_'s first positions that are final
};

// A file name as the folder holds it, in bytes, made readable: valid UTF-8
// is decoded, and every byte that is not part of a valid UTF-8 sequence
// becomes one replacement mark (U+FFFD). `valid` tells whether all of it
// was UTF-8.
QString decodeFileName(const QByteArray &bytes, bool *valid = nullptr);

// The recordings directly in the folder named by `folderText`, in list
// order: regular files (or links to one), not hidden, whose name matches
// endsWithRecordingExtension(). Directories, pipes, sockets and devices never count and are
// never opened. A folder that is missing or unreadable gives no names.
// A name that is not UTF-8 is listed as decodeFileName() shows it, and is
// also added to `notUtf8` when that is given.
QStringList listRecordings(const QString &folderText, QStringList *notUtf8 = nullptr);
// The same recordings, to be put in order as far as they are asked for.
Recordings readRecordings(const QString &folderText, QStringList *notUtf8 = nullptr);

// The result of the name check.
enum class NameOffence { None, NotUtf8, Space, OneLetter };

struct NameCheck {
    bool pass = true;
    NameOffence kind = NameOffence::None;
    QString name; // the first offending name; empty on a pass
};

// Walks the names in order and stops at the first one that is among
// `notUtf8` (names whose bytes on disk are not UTF-8), that contains a
// space, or that is exactly five bytes long (in UTF-8) and is not exactly
// "I.wav"; the kinds are tried in this order for each name.
NameCheck checkNames(const QStringList &names, const QStringList &notUtf8 = {});
// The same check over a folder's recordings: the offending name that comes
// first in list order, found without putting them all in order.
NameCheck checkNames(const Recordings &names, const QStringList &notUtf8 = {});

// Texts of the messages about a folder.
QString offenceMessage(NameOffence kind, const QString &name);
QString noRecordingsMessage();
QString tooManyMessage();
QString countCaption(int count);

// The default folder below the given working folder: the working folder,
// then the delimiter, "Zasoby", the delimiter and "Zasoby_1".
QString defaultFolder(const QString &workingFolder);

} // namespace folder
