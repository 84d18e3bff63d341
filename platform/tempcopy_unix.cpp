#include "platform/tempcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Whether this thread may replace files of other users in a sticky folder
// (CAP_FOWNER in its effective set; the superuser normally has it).
bool mayReplaceOthersFiles()
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_FOWNER / 32].effective & (1U << (CAP_FOWNER % 32))) != 0;
}

// The folder chain below TEMP: $XDG_RUNTIME_DIR when it is a folder the user
// owns, otherwise the user's cache folder.
QString privateTempFolder()
{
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

} // namespace

bool copyNameHeldByAnother(const QString &folder)
{
    // The copy is renamed over the old one. In a sticky folder (a shared
    // TEMP such as /tmp) the kernel refuses that when the old copy belongs
    // to another user and the folder is not ours either.
    const QByteArray dir = QFile::encodeName(folder);
    struct stat dirStat {}, copyStat {};
    if (dir.isEmpty() || ::stat(dir.constData(), &dirStat) != 0 || !(dirStat.st_mode & S_ISVTX))
        return false;
    const QByteArray copy = dir + '/' + TempCopyName;
    if (::lstat(copy.constData(), &copyStat) != 0)
        return false;
    const uid_t me = ::geteuid();
    return copyStat.st_uid != me && dirStat.st_uid != me && !mayReplaceOthersFiles();
}

bool FileDescriptor::reset(int fd)
{
    const int old = fd_;
    fd_ = fd;
    return old < 0 || ::close(old) == 0;
}

QString tempFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    if (!temp.isEmpty() && !copyNameHeldByAnother(temp))
        return temp;
    return privateTempFolder();
}

QString tempCopyPath()
{
    const QString folder = tempFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(TempCopyName);
}

RecordingCopy::~RecordingCopy()
{
    if (!tempName_.isEmpty() && !done_)
        ::unlink(tempName_.constData());
}

CopyStatus RecordingCopy::begin(const QString &source, const QString &dest)
{
    struct stat st {};
    in_.reset(openRegularFile(source, &st));
    if (!in_.isValid())
        return status_ = CopyStatus::SourceUnreadable;
    if (st.st_size > MaxRecordingBytes)
        return status_ = CopyStatus::TooLarge;
    size_ = st.st_size;

    destName_ = QFile::encodeName(dest);
    if (destName_.isEmpty())
        return status_ = CopyStatus::DestFailed;
    QByteArray name = destName_ + ".XXXXXX";
    // mkostemp creates the file exclusively with mode 0600, open for reading
    // and writing; the same descriptor later reads the copy back.
    out_.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!out_.isValid())
        return status_ = CopyStatus::DestFailed;
    tempName_ = name;
    return status_ = CopyStatus::Copied;
}

bool RecordingCopy::step(std::int64_t bytes)
{
    if (status_ != CopyStatus::Copied || !out_.isValid())
        return false;
    std::int64_t moved = 0;
    char buf[64 * 1024];
    while (!done_ && moved < bytes) {
        ssize_t n = -1;
        if (kernelCopy_) {
            // The kernel copies without bringing the bytes through here;
            // where it cannot (another file system on an old kernel), read
            // and write.
            n = ::copy_file_range(in_.get(), nullptr, out_.get(), nullptr,
                                  size_t(std::min<std::int64_t>(bytes - moved, 1 << 20)), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && copied_ == 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy_ = false;
                continue;
            }
            if (n < 0)
                return fail(CopyStatus::DestFailed);
        } else {
            n = readSome(in_.get(), buf, size_t(std::min<std::int64_t>(bytes - moved, sizeof buf)));
            if (n < 0)
                return fail(CopyStatus::SourceUnreadable);
            if (n > 0 && !writeAll(out_.get(), buf, size_t(n)))
                return fail(CopyStatus::DestFailed);
        }
        if (n == 0) {
            // rename(2) replaces whatever entry has the name, a link
            // included, without following it.
            if (::rename(tempName_.constData(), destName_.constData()) != 0)
                return fail(CopyStatus::DestFailed);
            done_ = true;
            in_.reset();
            break;
        }
        copied_ += n;
        moved += n;
        if (copied_ > MaxRecordingBytes) // a file that grows while we copy
            return fail(CopyStatus::TooLarge);
    }
    return true;
}

bool RecordingCopy::fail(CopyStatus why)
{
    status_ = why;
    ::unlink(tempName_.constData());
    // The new file's descriptor stays open until this object ends: a reader
    // that holds its number must never find another file behind it.
    in_.reset();
    return false;
}

} // namespace platform
