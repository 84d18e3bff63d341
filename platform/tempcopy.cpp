#include "platform/tempcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO or a device in
// the file's place from stopping us; such a file is refused.
int openRegularFile(const QString &path, struct stat *st)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ssize_t readSome(int fd, char *buf, size_t size)
{
    ssize_t n;
    do {
        n = ::read(fd, buf, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool writeAll(int fd, const char *buf, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, buf, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buf += n;
        size -= size_t(n);
    }
    return true;
}

bool isOwnFolder(const QByteArray &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid();
}

} // namespace

bool FileDescriptor::reset(int fd)
{
    const int old = fd_;
    fd_ = fd;
    return old < 0 || ::close(old) == 0;
}

QString tempFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    if (!temp.isEmpty())
        return temp;

    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isOwnFolder(runtime))
        return QFile::decodeName(runtime);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    const QByteArray name = QFile::encodeName(cache);
    if (!QFileInfo(cache).isDir()) {
        QDir().mkpath(QFileInfo(cache).path());
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return QString();
    }
    return isOwnFolder(name) ? cache : QString();
}

QString tempCopyPath()
{
    const QString folder = tempFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(TempCopyName);
}

CopyResult copyRecording(const QString &source, const QString &dest, const std::atomic<bool> *cancel)
{
    CopyResult result;
    struct stat st {};
    FileDescriptor in(openRegularFile(source, &st));
    if (!in.isValid())
        return result;
    if (st.st_size > MaxRecordingBytes) {
        result.status = CopyStatus::TooLarge;
        return result;
    }

    result.status = CopyStatus::DestFailed;
    const QByteArray destName = QFile::encodeName(dest);
    if (destName.isEmpty())
        return result;
    QByteArray tempName = destName + ".XXXXXX";
    // mkostemp creates the file exclusively with mode 0600, open for reading
    // and writing; the same descriptor later reads the copy back.
    FileDescriptor out(::mkostemp(tempName.data(), O_CLOEXEC));
    if (!out.isValid())
        return result;

    CopyStatus status = CopyStatus::Copied;
    std::int64_t total = 0;
    // The kernel copies without bringing the bytes through here; where it
    // cannot (another file system on an old kernel), read and write.
    bool kernelCopy = true;
    char buf[64 * 1024];
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            status = CopyStatus::Cancelled;
            break;
        }
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 20, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && total == 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                continue;
            }
            if (n < 0) {
                status = CopyStatus::DestFailed;
                break;
            }
        } else {
            n = readSome(in.get(), buf, sizeof buf);
            if (n < 0) {
                status = CopyStatus::SourceUnreadable;
                break;
            }
            if (n > 0 && !writeAll(out.get(), buf, size_t(n))) {
                status = CopyStatus::DestFailed;
                break;
            }
        }
        if (n == 0)
            break;
        total += n;
        if (total > MaxRecordingBytes) { // a file that grows while we copy
            status = CopyStatus::TooLarge;
            break;
        }
    }
    // rename(2) replaces whatever entry has the name, a link included,
    // without following it.
    if (status == CopyStatus::Copied && ::lseek(out.get(), 0, SEEK_SET) == 0
        && ::rename(tempName.constData(), destName.constData()) == 0) {
        result.status = CopyStatus::Copied;
        result.copy = std::move(out);
        return result;
    }
    ::unlink(tempName.constData());
    result.status = status == CopyStatus::Copied ? CopyStatus::DestFailed : status;
    return result;
}

bool copyFileReplacing(const QString &source, const QString &dest)
{
    return copyRecording(source, dest).status == CopyStatus::Copied;
}

} // namespace platform
