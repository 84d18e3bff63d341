#pragma once
// The hostile folders of tst_hostile, made and seen with the system's own
// calls. One file per system: hostile_folder_unix.cpp (names as bytes,
// links never followed, only regular files opened) and
// hostile_folder_windows.cpp (names as characters; POSIX modes are not
// made there: the rows that need them are Linux-only). Links and FIFOs are
// made by system_entries.h, as for the other suites.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testsupport {

// What a folder holds, entry by entry, without following any link and
// without opening anything but regular files: type, mode, size, link target
// and a digest of the content.
using FolderSnapshot = QMap<QByteArray, QByteArray>;
FolderSnapshot folderSnapshot(const QString &folder);

// A new file (never one that is there already) holding `content`.
bool writeNewFile(const QByteArray &path, const QByteArray &content);
// A second name for the file `existing`.
bool makeHardLink(const QByteArray &existing, const QByteArray &path);
// The file's size set to `size`, the rest a hole that takes no room.
bool setFileSize(const QByteArray &path, qint64 size);
// A file's POSIX mode. (Links and FIFOs are made by system_entries.h.)
bool setMode(const QByteArray &path, unsigned mode);

} // namespace testsupport
