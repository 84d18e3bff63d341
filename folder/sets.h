#pragma once
// The sets of recordings a user can pick from the menu "Zestawy": the
// bundled course (the folders beside the default Zasoby_1) and the user's
// own sets in the data folder. Plain functions; they only read folders.

#include <QList>
#include <QString>

namespace folder {

// One set: the folder it reads and the text of its menu item.
struct SetEntry {
    QString path;
    QString label;

    bool operator==(const SetEntry &) const = default;
};

// The menu text of a bundled folder, from its name alone: "Zasoby_1" is
// "Zestaw podstawowy", "Zasoby_2" is "Polskie litery", and a numbered
// folder "NN_syl-syl-syl" is its number and its syllables ("01 ma me mi").
// Empty for any other name: that folder is not part of the course.
QString bundledSetLabel(const QString &folderName);

// The bundled sets directly in `bundledFolder`, in course order: Zasoby_1,
// Zasoby_2, then the numbered folders by their number. Folders of other
// names, files and hidden entries are left out. A missing folder gives
// none.
QList<SetEntry> bundledSets(const QString &bundledFolder);

// Whether a bundled folder is one step of the course ("NN_syl-syl-syl"),
// not one of the two named sets.
bool isCourseStep(const QString &folderName);

// The user's own sets: the folders directly in `userFolder`, not hidden,
// labelled with their names, in Polish order (letter case ignored). A
// folder whose name is not UTF-8 is listed too, labelled with one
// replacement mark (U+FFFD) for each byte that is not, its path reaching
// the folder by its real bytes (pathFromBytes). A missing folder gives
// none; nothing is created.
QList<SetEntry> userSets(const QString &userFolder);

// One entry of a menu of sets: a set, or a group of entries shown as a
// sub-menu.
struct SetMenuEntry {
    QString label;
    int set = -1; // the set's position in the list given; -1 for a group
    QList<SetMenuEntry> entries; // a group's own entries

    bool isGroup() const { return set < 0; }
    bool operator==(const SetMenuEntry &) const = default;
};

// The sets whose texts are `labels`, in their order, arranged so that no
// menu holds more than `rows` entries (at least 2): up to `rows` sets are
// one flat menu. More are grouped by their first letter (letter case
// ignored), a group with one set being that set itself, and a group that
// is still too long by the next letters; where the groups themselves are
// too many, neighbouring entries go into ranges named "first – last".
QList<SetMenuEntry> arrangeByLetters(const QStringList &labels, int rows);

// The same sets in ranges alone, "first – last", for a list whose order is
// not alphabetical (the course, by its numbers).
QList<SetMenuEntry> arrangeInRanges(const QStringList &labels, int rows);

// Where the user's own sets live: $XDG_DATA_HOME/kirela/Zestawy, by default
// (and when it is not an absolute path) ~/.local/share/kirela/Zestawy; on
// Windows %APPDATA%\kirela\Zestawy.
QString userSetsFolder();

// The folder a folder text names, in one spelling per folder: the real
// path when the folder exists (links and "." or ".." resolved; with the
// folder's device and number when the path is not UTF-8 and so cannot be
// spelled exactly), else the cleaned absolute path. Empty for the empty
// text.
QString folderIdentity(const QString &folderText);

} // namespace folder
