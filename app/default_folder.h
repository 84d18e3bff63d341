#pragma once
// The syllable folder the program starts with.

#include <QString>

namespace app {

// The bundled recordings of an installed program whose executable lies in
// `programFolder`: <datadir>/kirela/Zasoby/Zasoby_1, found through the path
// from the installed bin folder to the installed data folder (compiled in
// from the install layout), so that an install under any prefix finds its
// own recordings.
QString installedRecordingsFolder(const QString &programFolder);

// The working folder's Zasoby/Zasoby_1 whenever that is a folder; otherwise
// `installedFolder` when that is one; otherwise the working folder's default
// again, so that its absence is reported as before.
QString chooseDefaultFolder(const QString &workingFolder, const QString &installedFolder);

// The choice above for this process: its working folder now and the folder
// of its executable. Needs the application object.
QString bundledDefaultFolder();

// The folder given on the command line, which takes the place of the
// default folder for the whole run (also for "Wartości domyślne"); empty
// for none.
void setStartFolder(const QString &folder);

// The default folder of this run: the start folder when one was given,
// else bundledDefaultFolder().
QString defaultRecordingsFolder();

// The folder that holds the bundled sets: the one that holds
// bundledDefaultFolder(), whatever the command line gave.
QString bundledSetsFolder();

} // namespace app
