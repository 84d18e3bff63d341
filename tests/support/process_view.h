#pragma once
// Another running process as the system shows it: the libraries it has
// loaded and the names of its threads. One file per system:
// process_view_unix.cpp reads /proc/<pid>, process_view_windows.cpp asks
// for the process's modules and its threads' descriptions.

#include <QByteArray>
#include <QList>

namespace testsupport {

// The process's mapped files (/proc/<pid>/maps) or loaded modules, one a
// line; empty when they cannot be read.
QByteArray loadedLibraries(qint64 pid);
// The names of its threads; empty when they cannot be read.
QList<QByteArray> threadNames(qint64 pid);

} // namespace testsupport
