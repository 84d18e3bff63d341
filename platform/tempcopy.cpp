#include "platform/tempcopy.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A descriptor that is closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    // Closes now, reporting whether the close succeeded.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO or a device in
// the file's place from stopping the window; such a file is refused.
int openRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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

} // namespace

QString tempCopyPath()
{
    QString folder = qEnvironmentVariable("TEMP");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QLatin1String(TempCopyName);
}

bool copyFileReplacing(const QString &source, const QString &dest)
{
    Fd in(openRegularFile(source));
    if (in.get() < 0)
        return false;

    const QByteArray destName = QFile::encodeName(dest);
    if (destName.isEmpty())
        return false;
    QByteArray tempName = destName + ".XXXXXX";
    // mkostemp creates the file exclusively with mode 0600.
    Fd out(::mkostemp(tempName.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;

    bool ok = true;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = readSome(in.get(), buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 || !writeAll(out.get(), buf, size_t(n))) {
            ok = false;
            break;
        }
    }
    ok = out.close() && ok;
    // rename(2) replaces whatever entry has the name, a link included,
    // without following it.
    if (ok && ::rename(tempName.constData(), destName.constData()) == 0)
        return true;
    ::unlink(tempName.constData());
    return false;
}

std::optional<QByteArray> readRegularFile(const QString &path)
{
    Fd in(openRegularFile(path));
    if (in.get() < 0)
        return std::nullopt;
    QByteArray data;
    struct stat st {};
    if (::fstat(in.get(), &st) == 0 && st.st_size > 0)
        data.reserve(qsizetype(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = readSome(in.get(), buf, sizeof buf);
        if (n == 0)
            return data;
        if (n < 0)
            return std::nullopt;
        data.append(buf, qsizetype(n));
    }
}

} // namespace platform
