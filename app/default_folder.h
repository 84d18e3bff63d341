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
QString defaultRecordingsFolder();

} // namespace app
