#include "recorder/set_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace recorder {

bool makeSetFolder(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (::mkdir(p.constData(), 0755) != 0 && errno != EEXIST)
        return false;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return ::chmod(p.constData(), 0755) == 0;
}

} // namespace recorder
