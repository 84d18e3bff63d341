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

// The user's own sets: the folders directly in `userFolder`, not hidden,
// labelled with their names, in Polish order (letter case ignored). A
// missing folder gives none; nothing is created.
QList<SetEntry> userSets(const QString &userFolder);

// Where the user's own sets live: $XDG_DATA_HOME/kirela/Zestawy, by default
// ~/.local/share/kirela/Zestawy.
QString userSetsFolder();

// The folder a folder text names, in one spelling per folder: the real
// path when the folder exists (links and "." or ".." resolved), else the
// cleaned absolute path. Empty for the empty text.
QString folderIdentity(const QString &folderText);

} // namespace folder
