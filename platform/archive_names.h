#pragma once
// The names of a set file's members, of the files unpacked from it and of
// the archive file itself, as libarchive takes them on each system. On
// POSIX systems a name goes in and comes out as its UTF-8 bytes, the
// locale's own. On Windows the library's
// narrow names are in the ANSI code page, which cannot hold every Polish
// letter ("mą.wav" has no form in code page 1252): names go in and out as
// wide characters there, and a written archive records them in UTF-8. One
// file per system: archive_names_unix.cpp and archive_names_windows.cpp.

#include <QByteArray>
#include <QString>

struct archive;
struct archive_entry;

namespace platform {

// Before the first member of a zip archive being written.
bool prepareMemberNames(archive *out);
// The name of a member being written.
void setMemberName(archive_entry *entry, const QString &name);
// The name of a member read, as the bytes its archive gives (UTF-8 where
// the system keeps names as characters); empty when it has none.
QByteArray memberName(archive_entry *entry);
// The path an entry is unpacked to on the disk.
void setUnpackedPath(archive_entry *entry, const QString &path);
// Opens the archive `file` for reading in blocks of `blockBytes`;
// libarchive's status.
int openArchiveFile(archive *in, const QString &file, size_t blockBytes);

} // namespace platform
