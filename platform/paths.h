#pragma once
// The file system's conventions where the systems differ: the delimiter of
// folder names, the native spelling of a path, and the folder for the user's
// own data. One file per system: paths_unix.cpp and paths_windows.cpp.

#include <QChar>
#include <QString>

namespace platform {

// The delimiter that ends a folder's name in a path: "/" on POSIX systems,
// "\" on Windows.
extern const QChar PathDelimiter;
// `path` with the system's own delimiters (Qt hands out "/" everywhere).
QString nativePath(const QString &path);
// The folder of the user's own data, without a trailing delimiter: the
// variable UserDataVariable names when it holds an absolute path; otherwise
// ~/.local/share on POSIX systems, and on Windows the roaming application
// data folder as the system gives it.
QString userDataFolder();
// "XDG_DATA_HOME" on POSIX systems, "APPDATA" on Windows.
extern const char *const UserDataVariable;
// The first character of `name` that a file's or folder's name cannot hold
// on this system, besides "/" (which no system's can) and the control
// characters: none on POSIX systems; on Windows one of \ : * ? " < > |,
// since a "\" leads into another folder and a ":" into a hidden stream of
// another file. A null QChar when there is none.
QChar reservedNameCharacter(const QString &name);

} // namespace platform
