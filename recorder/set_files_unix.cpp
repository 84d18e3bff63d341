#include "recorder/set_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

namespace {

// Opens the real folder at `path` (not a link) and takes its lock without
// waiting; -1 when it is not a folder or another process holds it.
int holdFolder(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Held only while the name still leads to it: a folder that another
    // process removed between its opening and its lock is no one's.
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::lstat(path.constData(), &named) != 0
        || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes `path` and everything in it; a link inside is removed, never
// followed.
void removeTree(const QString &path)
{
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

} // namespace

bool pathTaken(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

HeldFolder::HeldFolder(const QString &parent, const QString &prefix, int mode)
{
    const QByteArray pattern = QFile::encodeName(parent + QLatin1Char('/') + prefix) + "XXXXXX";
    // Between its making and its lock another program's removeUnheld() may
    // take a new folder for a leftover and remove it: then another is made
    // (as many tries as the Windows version's).
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = pattern;
        if (!::mkdtemp(name.data()))
            return;
        const int fd = holdFolder(name);
        if (fd < 0) {
            ::rmdir(name.constData());
            continue;
        }
        if (::fchmod(fd, mode_t(mode)) != 0) {
            ::close(fd);
            ::rmdir(name.constData());
            return;
        }
        handle_ = fd;
        path_ = QFile::decodeName(name);
        return;
    }
}

HeldFolder::~HeldFolder()
{
    removeTree(path_);
    if (handle_ >= 0)
        ::close(handle_);
}

HeldFolder::Move HeldFolder::moveTo(const QString &target, bool replace)
{
    if (!isValid())
        return Move::Failed;
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(target);
    struct stat st;
    const bool taken = ::lstat(to.constData(), &st) == 0;
    if (taken && !replace)
        return Move::Taken;
    if (taken && !S_ISDIR(st.st_mode))
        return Move::Failed;
    if (taken) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            // The old set lies where this one was made, and goes with it.
            return Move::Done;
        }
        if (errno == ENOENT)
            return moveTo(target, false);
        return Move::Failed;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        path_.clear();
        return Move::Done;
    }
    return errno == EEXIST ? Move::Taken : Move::Failed;
}

void removeUnheld(const QString &parent, const QString &prefix)
{
    const QByteArray dirPath = QFile::encodeName(parent);
    const QByteArray start = QFile::encodeName(prefix);
    DIR *dir = ::opendir(dirPath.constData());
    if (!dir)
        return;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(start) && name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        const QByteArray path = dirPath + '/' + name;
        const int fd = holdFolder(path);
        if (fd < 0)
            continue;
        removeTree(QFile::decodeName(path));
        ::close(fd);
    }
}

bool linkRecording(const QString &source, const QString &target)
{
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace recorder
