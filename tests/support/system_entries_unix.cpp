/*
 * Makes and examines file entries and processes with POSIX calls, reporting failure through the
 * return value. Where a call has a QString and a byte version, the first encodes the name and
 * passes it to the second.
 */
#include "support/system_entries.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool writeFileByBytes(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure; the descriptor is closed either way.
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

bool removeFileByBytes(const QByteArray &path)
{
    return ::unlink(path.constData()) == 0;
}

bool makePipeByBytes(const QByteArray &path)
{
    return ::mkfifo(path.constData(), 0600) == 0;
}

bool makePipe(const QString &path)
{
    return makePipeByBytes(QFile::encodeName(path));
}

bool makeSymbolicLinkByBytes(const QByteArray &target, const QByteArray &link)
{
    return ::symlink(target.constData(), link.constData()) == 0;
}

bool makeSymbolicLink(const QString &target, const QString &link)
{
    return makeSymbolicLinkByBytes(QFile::encodeName(target), QFile::encodeName(link));
}

bool isPlainFileItself(const QString &path)
{
    struct stat info {};
    // lstat does not follow a link, so a link to a plain file gives false.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<int> modeBits(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type and the set-id and sticky bits: 0100644 gives 0644.
    return int(info.st_mode & 0777);
}

QString makeSleepingProgram(const QString &folder, const QString &name)
{
    const QString program = folder + QLatin1Char('/') + name;
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // exec keeps the shell's process id, so the id that $$ writes is that of the sleeping process.
    f.write("#!/bin/sh\necho $$ >> \"" + QFile::encodeName(folder) + "/pid\"\nexec sleep 600\n");
    // Linux refuses to execute a file that is still open for writing.
    f.close();
    if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return program;
}

bool processGone(qint64 pid)
{
    // Signal 0 only tests for the process. A refusal (EPERM) means it exists, and a child that
    // ended but was not yet waited for still counts as there.
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

bool sendSignal(qint64 pid, int signal)
{
    return ::kill(pid_t(pid), signal) == 0;
}

} // namespace testsupport
