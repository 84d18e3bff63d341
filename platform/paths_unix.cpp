/*
 * Gives the POSIX conventions, under which paths and names pass unchanged.
 */
#include "platform/paths.h"

#include <QDir>

namespace platform {

const QChar PathDelimiter = QLatin1Char('/');

QString nativePath(const QString &path)
{
    return path;
}

const char *const UserDataVariable = "XDG_DATA_HOME";

QChar reservedNameCharacter(const QString &)
{
    return QChar();
}

QString userDataFolder()
{
    const QString base = qEnvironmentVariable(UserDataVariable);
    // A relative value such as "data" counts as unset, since it would shift with the current
    // folder.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QStringLiteral("/.local/share");
    return base;
}

} // namespace platform
