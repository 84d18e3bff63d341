#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

const QChar PathDelimiter = QLatin1Char('\\');

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

const char *const UserDataVariable = "APPDATA";

QChar reservedNameCharacter(const QString &name)
{
    const QString reserved = QStringLiteral("\\:*?\"<>|");
    for (const QChar c : name)
        if (reserved.contains(c))
            return c;
    return QChar();
}

QString userDataFolder()
{
    // The roaming application data, where a user's own files follow the
    // user from one school computer to another.
    QString folder = qEnvironmentVariable(UserDataVariable);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        // Qt's AppDataLocation is %APPDATA% followed by the program's own
        // names; its root is %APPDATA% itself.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return nativePath(folder);
}

} // namespace platform
