#pragma once
// Paths that the system hands over as bytes (a command-line argument, an
// entry read from a folder) made into texts the program's file functions
// can open. Qt writes every path back as UTF-8, so a path whose bytes are
// not UTF-8 ("bad\xff\xfe", from an old archive) cannot be written as a
// text at all: such a folder is opened once, by its bytes, and reached
// through the process's own handle of it. On Windows every name is
// characters (UTF-16): its UTF-8 bytes are always text. One file per
// system: system_path_unix.cpp and system_path_windows.cpp.

#include <QByteArray>
#include <QString>

namespace folder {

// A text that names what `bytes` names. When the bytes are UTF-8 this is
// their decoding (QFile::decodeName). Otherwise, when they name a folder,
// it is "/proc/self/fd/N", N being a handle of that folder kept open for
// the rest of the run (one per folder, opened again when the folder was
// replaced); when they name no folder, the readable spelling of the bytes,
// which names nothing and is reported as a missing folder.
QString pathFromBytes(const QByteArray &bytes);

// Whether `bytes` come back unchanged from their decoding.
bool bytesAreText(const QByteArray &bytes);

} // namespace folder
