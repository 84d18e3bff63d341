#pragma once
// Windows only: what the file writer and the temporary copy both do with an
// open file's handle (file_io_windows.cpp holds them).

#include <string>
#include <windows.h>

namespace platform::handles {

// Marks the open file for removal once its last handle closes: a reader
// that holds it still reads what was there.
void removeWhenClosed(HANDLE h);

// Gives the open file `h` the name `dest` in its own folder; with
// `replace`, over whatever entry has that name, a link or junction
// included, without following it.
bool renameTo(HANDLE h, const std::wstring &dest, bool replace);

// Gives the open file `h` the name `dest`, replacing whatever entry has
// it. Windows refuses to replace a file that is still open (a playback or
// a reader may hold the old one): then the old entry itself is opened,
// never what it points to, moved aside under a hidden name of its own and
// left to go when its last holder closes it, and the new file takes the
// name; should that fail, the old file gets its name back. A folder there
// is never replaced.
bool renameOver(HANDLE h, const std::wstring &dest);

} // namespace platform::handles
