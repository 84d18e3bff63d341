#pragma once
// What the tests make and look at with the system's own calls, where the
// systems differ: pipes, symbolic links, POSIX modes, names given as bytes,
// a process that sleeps and whether a process is gone. One file per system:
// system_entries_unix.cpp and system_entries_windows.cpp. On Windows the
// calls for what only Linux has (a FIFO, POSIX modes, a name that is not
// UTF-8) make nothing and report failure; a symbolic link needs special
// rights there (and wine makes none). The cases that need them start with
// KIRELA_LINUX_ONLY.

#include <QByteArray>
#include <QString>

#include <optional>

namespace testsupport {

// A file whose name is given as the bytes to put on disk, holding `data`.
bool writeFileByBytes(const QByteArray &path, const QByteArray &data);
bool removeFileByBytes(const QByteArray &path);
// A named pipe (FIFO) at `path`.
bool makePipe(const QString &path);
bool makePipeByBytes(const QByteArray &path);
// A symbolic link at `link` naming `target` as given (relative or not).
bool makeSymbolicLink(const QString &target, const QString &link);
bool makeSymbolicLinkByBytes(const QByteArray &target, const QByteArray &link);
// Whether `path` itself, not what a link there names, is a plain file.
bool isPlainFileItself(const QString &path);
// The permission bits of `path` itself (0755 and the like), none where the
// system keeps no POSIX modes; -1 when they cannot be read.
std::optional<int> modeBits(const QString &path);
// Makes in `folder` a program called `name` (as a search of PATH finds it)
// that adds its process id as a line to the file "pid" beside it (one line
// for each time it is started) and sleeps for ten minutes; returns its
// path, empty when it could not be made.
QString makeSleepingProgram(const QString &folder, const QString &name);
// Whether the process `pid` has ended and is gone.
bool processGone(qint64 pid);
// Sends the POSIX signal `signal` (SIGTERM, SIGINT) to the process `pid`;
// false where the system has no such signals.
bool sendSignal(qint64 pid, int signal);

} // namespace testsupport
