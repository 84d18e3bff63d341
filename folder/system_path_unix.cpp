#include "folder/system_path.h"

#include "folder/scan.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folder {

bool bytesAreText(const QByteArray &bytes)
{
    return !bytes.contains('\0') && QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString pathFromBytes(const QByteArray &bytes)
{
    if (bytesAreText(bytes))
        return QFile::decodeName(bytes);
    const QString readable = decodeFileName(bytes);
    if (bytes.contains('\0'))
        return readable;
    struct stat now;
    if (::stat(bytes.constData(), &now) != 0 || !S_ISDIR(now.st_mode))
        return readable;

    // The handles opened so far, by the bytes they were opened with. The
    // sets' menu asks again each time it opens: the same folder keeps its
    // handle.
    static QMutex lock;
    static QHash<QByteArray, int> handles;
    const QMutexLocker locker(&lock);
    int fd = handles.value(bytes, -1);
    if (fd >= 0) {
        struct stat held;
        if (::fstat(fd, &held) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino)
            return QStringLiteral("/proc/self/fd/%1").arg(fd);
        ::close(fd);
        handles.remove(bytes);
    }
    fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return readable;
    const QString alias = QStringLiteral("/proc/self/fd/%1").arg(fd);
    // Without /proc the handle names nothing either.
    struct stat through;
    if (::stat(QFile::encodeName(alias).constData(), &through) != 0 || through.st_ino != now.st_ino) {
        ::close(fd);
        return readable;
    }
    handles.insert(bytes, fd);
    return alias;
}

} // namespace folder
