#pragma once
// Reading an open file by descriptor, and listing a folder's entries: the
// calls that differ between systems. One file per system holds them:
// file_io_unix.cpp and file_io_windows.cpp.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// Whether `fd` is an open regular file (not a pipe, device or folder), and
// then its length in `size`.
bool regularFileSize(int fd, std::int64_t *size);
// Reads up to `size` bytes at `offset` of `fd` without using or moving the
// descriptor's own position, which another thread may be writing at. The
// bytes read; 0 at the end; -1 on failure.
std::int64_t readAt(int fd, void *buf, std::int64_t size, std::int64_t offset);
// Closes `fd`; false when the system reports a failure.
bool closeFile(int fd);
// Opens the file `path` for reading; -1 when it cannot be opened.
int openForReading(const QString &path);

// A file written whole before it takes the place of `path`: made new beside
// it under a hidden name of its own (readable by everyone), then flushed to
// the disk and renamed over `path`, so that a reader finds the old file or
// the new one and never half of one. Dropped before that, it is removed.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString &path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // The new file, open for writing; -1 when it could not be made.
    int descriptor() const { return fd_; }
    // Flushes the new file to the disk, closes it and renames it over
    // `path`; false (and the new file removed) when any of it fails.
    bool commit();

private:
    QString path_;
    QByteArray temp_;
    int fd_ = -1;
    bool done_ = false;
};

// Calls `found` with each name in the folder `path` that `wanted` takes
// (the name's bytes as the folder holds them, UTF-8 where the system keeps
// names as characters; "." and ".." are offered where the system lists
// them) and that is a regular file or a link to one. Only a wanted name is
// examined further; pipes, sockets, devices, folders and broken links are
// only examined, never opened. False when the folder cannot be read.
// `kind` says which entries are found: regular files (and links to one),
// or folders (and links to one).
enum class EntryKind { RegularFile, Folder };
bool listFolder(const QString &path, const std::function<bool(const QByteArray &name)> &wanted,
                const std::function<void(const QByteArray &name)> &found,
                EntryKind kind = EntryKind::RegularFile);

// What tells the file or folder `path` apart from every other while it
// exists ("device:inode", or on Windows the volume's and the file's
// numbers); empty when it cannot be had.
QString fileIdentity(const QString &path);

// Renames `from` (a file or a folder) to `to` in one step, only when
// nothing has the name `to`; false otherwise, and nothing is changed.
bool renameNoReplace(const QString &from, const QString &to);

} // namespace platform
