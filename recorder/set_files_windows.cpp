#include "recorder/set_files.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <windows.h>

namespace recorder {

namespace {

// A real folder: not a file, and not a link or junction to a folder.
bool isRealFolder(const std::wstring &path)
{
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)
        && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

// The folder takes the access rules of the folder above it, as every folder
// a Windows user makes does.
bool makeSetFolder(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)) || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    const std::wstring p = QDir::toNativeSeparators(path).toStdWString();
    if (::GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES)
        return isRealFolder(p);
    if (!::CreateDirectoryW(p.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    return isRealFolder(p);
}

} // namespace recorder
