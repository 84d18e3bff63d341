#include "platform/paths.h"

#include <QStandardPaths>

namespace platform {

const QChar PathDelimiter = QLatin1Char('/');

QString nativePath(const QString &path)
{
    return path;
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace platform
