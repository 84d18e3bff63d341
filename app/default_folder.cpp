/*
 * Works out which recordings folder a run uses. One process-wide string holds the start folder;
 * while it is empty, every query repeats the choice from the current working folder and the
 * executable's place, so setStartFolder must come before the first query that should see it.
 */
#include "app/default_folder.h"

#include "folder/scan.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// KIRELA_BIN_TO_RECORDINGS comes from the build: the path from the
// installed bin folder to the installed recordings.

namespace app {

QString installedRecordingsFolder(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(KIRELA_BIN_TO_RECORDINGS));
}

QString chooseDefaultFolder(const QString &workingFolder, const QString &installedFolder)
{
    const QString own = folder::defaultFolder(workingFolder);
    if (QFileInfo(own).isDir())
        return own;
    if (!installedFolder.isEmpty() && QFileInfo(installedFolder).isDir())
        return installedFolder;
    return own;
}

namespace {
QString &startFolder()
{
    // Built on the first call, so it is ready whenever a caller first asks.
    static QString folder;
    return folder;
}
} // namespace

QString bundledDefaultFolder()
{
    return chooseDefaultFolder(platform::nativePath(QDir::currentPath()),
                               installedRecordingsFolder(QCoreApplication::applicationDirPath()));
}

void setStartFolder(const QString &folder)
{
    startFolder() = folder;
}

QString defaultRecordingsFolder()
{
    return startFolder().isEmpty() ? bundledDefaultFolder() : startFolder();
}

QString bundledSetsFolder()
{
    // path() drops the last part: /a/Zasoby/Zasoby_1 gives /a/Zasoby.
    return QFileInfo(bundledDefaultFolder()).path();
}

} // namespace app
