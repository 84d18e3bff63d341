#include "support/system_entries.h"

#include <QCoreApplication>
#include <QFile>

#include <windows.h>

namespace testsupport {

namespace {
std::wstring wide(const QString &path)
{
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
}
} // namespace

// Every Windows name is characters: the bytes are taken as UTF-8.
bool writeFileByBytes(const QByteArray &path, const QByteArray &data)
{
    QFile f(QString::fromUtf8(path));
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool removeFileByBytes(const QByteArray &path)
{
    return QFile::remove(QString::fromUtf8(path));
}

bool makePipe(const QString &)
{
    return false;
}

bool makePipeByBytes(const QByteArray &)
{
    return false;
}

bool makeSymbolicLink(const QString &target, const QString &link)
{
    const DWORD attributes = GetFileAttributesW(wide(target).c_str());
    const DWORD flags = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? SYMBOLIC_LINK_FLAG_DIRECTORY
                            : 0;
    // Seen to be there: some systems report success and make nothing.
    return CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), flags) != 0
        && GetFileAttributesW(wide(link).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeSymbolicLinkByBytes(const QByteArray &target, const QByteArray &link)
{
    return makeSymbolicLink(QString::fromUtf8(target), QString::fromUtf8(link));
}

bool isPlainFileItself(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES
        && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

std::optional<int> modeBits(const QString &)
{
    return std::nullopt;
}

QString makeSleepingProgram(const QString &folder, const QString &name)
{
    // A copy of the small program built for this (sleeper_windows.cpp),
    // which needs no library beside it; it is built beside the tests.
    const QString program = folder + QLatin1Char('/') + name + QStringLiteral(".exe");
    const QString sleeper = QCoreApplication::applicationDirPath() + QStringLiteral("/" KIRELA_SLEEPER);
    return QFile::copy(sleeper, program) ? program : QString();
}

bool processGone(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A process on Windows is told to end by its windows' messages or ended
// outright; it takes no POSIX signal.
bool sendSignal(qint64, int)
{
    return false;
}

} // namespace testsupport
