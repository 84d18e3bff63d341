/*
 * Walks a directory tree with POSIX calls into a map from relative path to a line describing the
 * entry, and makes the files and links such trees need. One map is passed down the recursion, so
 * entries from different depths lie side by side in it. Names stay raw bytes, so those that are
 * not valid UTF-8 keep distinct keys.
 */
#include "support/hostile_folder.h"

#include <QCryptographicHash>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

void snapshotInto(const QByteArray &dir, const QByteArray &prefix, FolderSnapshot &out)
{
    DIR *d = ::opendir(dir.constData());
    // A folder that cannot be opened adds nothing below it; its own entry was already recorded by
    // the calling level.
    if (!d)
        return;
    while (dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = dir + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        // The mode is octal and includes the type bits: a five-byte regular file with mode 0644
        // starts "100644 5".
        QByteArray v = QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(qint64(st.st_size));
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink() adds no terminating zero, so the length comes from n; a failure gives an
            // empty target.
            const ssize_t n = ::readlink(path.constData(), target, sizeof target);
            v += " -> " + QByteArray(target, n > 0 ? qsizetype(n) : 0);
        } else if (S_ISREG(st.st_mode)) {
            // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the name
            // since lstat().
            const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                char buf[65536];
                ssize_t n;
                while ((n = ::read(fd, buf, sizeof buf)) > 0)
                    hash.addData(QByteArrayView(buf, qsizetype(n)));
                ::close(fd);
                v += ' ' + hash.result().toHex();
            } else {
                v += " unreadable";
            }
        }
        out.insert(prefix + name, v);
        if (S_ISDIR(st.st_mode))
            snapshotInto(path, prefix + name + '/', out);
    }
    ::closedir(d);
}

} // namespace

FolderSnapshot folderSnapshot(const QString &folder)
{
    FolderSnapshot s;
    snapshotInto(QFile::encodeName(folder), QByteArray(), s);
    return s;
}

bool writeNewFile(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close() stands first so that the descriptor is released even after a failed or short write.
    return ::close(fd) == 0 && ok;
}

bool makeHardLink(const QByteArray &existing, const QByteArray &path)
{
    return ::link(existing.constData(), path.constData()) == 0;
}

bool setFileSize(const QByteArray &path, qint64 size)
{
    return ::truncate(path.constData(), off_t(size)) == 0;
}

bool setMode(const QByteArray &path, unsigned mode)
{
    return ::chmod(path.constData(), mode_t(mode)) == 0;
}

} // namespace testsupport
