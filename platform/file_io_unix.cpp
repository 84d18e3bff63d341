/*
 * Wraps the POSIX calls for reading by descriptor, replacing a file whole, and listing,
 * identifying and renaming entries. A ReplacingFile makes its temporary file on construction; the
 * caller checks descriptor(), writes to it and calls commit() once, and the destructor removes a
 * file that was not committed. Failures come back as false, -1 or an empty text.
 */
#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool regularFileSize(int fd, std::int64_t *size)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = st.st_size;
    return true;
}

std::int64_t readAt(int fd, void *buf, std::int64_t size, std::int64_t offset)
{
    ssize_t n;
    // A signal may interrupt the read before it gets a byte, and then it is repeated. A short
    // count is returned as it is, so a caller that needs more must ask again.
    do {
        n = ::pread(fd, buf, size_t(size), off_t(offset));
    } while (n < 0 && errno == EINTR);
    return n;
}

bool closeFile(int fd)
{
    return ::close(fd) == 0;
}

int openForReading(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0'))
        return -1;
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

ReplacingFile::ReplacingFile(const QString &path) : path_(path)
{
    const QFileInfo target(path);
    // The temporary shares the target's folder because rename cannot cross file systems. For
    // /a/b.wav the template is /a/.b.wav.XXXXXX, whose X's mkstemp overwrites in place.
    QByteArray temp = QFile::encodeName(target.absolutePath() + QStringLiteral("/.")
                                        + target.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return;
    // mkstemp makes it the owner's alone; a recording is for everyone to read.
    if (::fchmod(fd, 0644) != 0) {
        ::close(fd);
        ::unlink(temp.constData());
        return;
    }
    fd_ = fd;
    // Set only on success, so an empty name tells the destructor there is nothing to remove.
    temp_ = temp;
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!done_ && !temp_.isEmpty())
        ::unlink(temp_.constData());
}

bool ReplacingFile::commit()
{
    if (fd_ < 0)
        return false;
    // Flushed before the rename, so that the name does not pass to data the disk may still lack.
    bool ok = ::fsync(fd_) == 0;
    // close stands first in the expression so that it runs even when fsync failed.
    ok = ::close(fd_) == 0 && ok;
    // Keeps the destructor from closing a number that may by then belong to another file, and
    // makes a second commit() return false.
    fd_ = -1;
    if (ok)
        ok = ::rename(temp_.constData(), QFile::encodeName(path_).constData()) == 0;
    if (!ok)
        ::unlink(temp_.constData());
    done_ = true;
    return ok;
}

QString fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // An inode number is unique only within its device, hence both. stat follows links, so a link
    // and its target give the same text.
    return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
}

bool renameNoReplace(const QString &from, const QString &to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

bool listFolder(const QString &path, const std::function<bool(const QByteArray &name)> &wanted,
                const std::function<void(const QByteArray &name)> &found, EntryKind kind)
{
    const QByteArray name = QFile::encodeName(path);
    // A text with a NUL character names no folder; cut at the NUL it would
    // name another one.
    if (name.isEmpty() || name.contains('\0'))
        return false;
    DIR *dir = ::opendir(name.constData());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        if (!wanted(raw))
            continue;
        const bool folders = kind == EntryKind::Folder;
        bool match = e->d_type == (folders ? DT_DIR : DT_REG);
        // Some file systems do not report a type, and a link's type says nothing of its target.
        // fstatat with flags 0 follows the link; for a broken one it fails, and the entry is left
        // out.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            match = ::fstatat(fd, e->d_name, &st, 0) == 0
                && (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
        }
        if (match)
            found(raw);
    }
    ::closedir(dir);
    return true;
}

} // namespace platform
