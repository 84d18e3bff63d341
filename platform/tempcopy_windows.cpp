#include "platform/tempcopy.h"
#include "platform/file_handles_windows.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <string>
#include <windows.h>

namespace platform {

using handles::removeWhenClosed;
using handles::renameOver;

namespace {

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool isFolder(const QString &path)
{
    const DWORD a = ::GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

HANDLE handleOf(const FileDescriptor &fd)
{
    return fd.isValid() ? reinterpret_cast<HANDLE>(::_get_osfhandle(fd.get()))
                        : INVALID_HANDLE_VALUE;
}

// A descriptor of the C library over `h`, which it then owns; -1 (and `h`
// closed) when it cannot be made.
int descriptorOf(HANDLE h, int flags)
{
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        ::CloseHandle(h);
    return fd;
}

// Opens a regular file for reading. A pipe, a device or a folder in the
// file's place is refused; a link is followed, as for any recording.
int openRegularFile(const QString &path, std::int64_t *size)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return -1;
    const HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    BY_HANDLE_FILE_INFORMATION info {};
    LARGE_INTEGER length {};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !::GetFileSizeEx(h, &length)) {
        ::CloseHandle(h);
        return -1;
    }
    *size = length.QuadPart;
    return descriptorOf(h, _O_RDONLY);
}

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED o {};
    o.Offset = DWORD(std::uint64_t(offset) & 0xffffffffu);
    o.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    return o;
}

// The folder below TEMP: the user's own cache folder, made when missing.
QString privateTempFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    if (!isFolder(cache))
        QDir().mkpath(cache);
    return isFolder(cache) ? QDir::toNativeSeparators(cache) : QString();
}

} // namespace

// Windows has no sticky folders: in the user's own TEMP the copy is always
// ours to replace.
bool copyNameHeldByAnother(const QString &)
{
    return false;
}

bool FileDescriptor::reset(int fd)
{
    const int old = fd_;
    fd_ = fd;
    return old < 0 || ::_close(old) == 0;
}

QString tempFolder()
{
    // TEMP when it is set, as on every system: a TEMP that names no folder
    // makes the copy fail (the alert sounds), never a copy elsewhere.
    const QString temp = qEnvironmentVariable("TEMP");
    if (!temp.isEmpty())
        return temp;
    return privateTempFolder();
}

QString tempCopyPath()
{
    const QString folder = tempFolder();
    if (folder.isEmpty())
        return QString();
    QString path = folder;
    if (!path.endsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('\\');
    return path + QLatin1String(TempCopyName);
}

RecordingCopy::~RecordingCopy()
{
    // An incomplete copy goes when its descriptor closes.
    if (!tempName_.isEmpty() && !done_ && out_.isValid())
        removeWhenClosed(handleOf(out_));
}

CopyStatus RecordingCopy::begin(const QString &source, const QString &dest)
{
    std::int64_t size = 0;
    in_.reset(openRegularFile(source, &size));
    if (!in_.isValid())
        return status_ = CopyStatus::SourceUnreadable;
    if (size > MaxRecordingBytes)
        return status_ = CopyStatus::TooLarge;
    size_ = size;

    if (dest.isEmpty() || dest.contains(QChar(0)))
        return status_ = CopyStatus::DestFailed;
    const std::wstring destName = wide(dest);
    destName_ = QString::fromStdWString(destName).toUtf8();
    // A new file of our own beside the destination, under a name nobody
    // else chose: CREATE_NEW fails on any entry of that name, and a link
    // planted there is never opened through.
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int tries = 0; tries < 16 && !out_.isValid(); ++tries) {
        wchar_t suffix[17];
        const unsigned long long n = pick();
        for (int i = 0; i < 16; ++i)
            suffix[i] = L"0123456789abcdef"[(n >> (4 * i)) & 15];
        suffix[16] = 0;
        const std::wstring name = destName + L'.' + suffix;
        const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            break;
        }
        out_.reset(descriptorOf(h, _O_RDWR));
        if (out_.isValid())
            tempName_ = QString::fromStdWString(name).toUtf8();
    }
    if (!out_.isValid())
        return status_ = CopyStatus::DestFailed;
    return status_ = CopyStatus::Copied;
}

bool RecordingCopy::step(std::int64_t bytes)
{
    if (status_ != CopyStatus::Copied || !out_.isValid())
        return false;
    const HANDLE in = handleOf(in_), out = handleOf(out_);
    std::int64_t moved = 0;
    char buf[64 * 1024];
    while (!done_ && moved < bytes) {
        // Every read and write gives its own offset: a reader of the new
        // file reads it at offsets of its own on the same handle.
        OVERLAPPED from = at(copied_);
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::int64_t>(bytes - moved, sizeof buf));
        if (!::ReadFile(in, buf, want, &n, &from) && ::GetLastError() != ERROR_HANDLE_EOF)
            return fail(CopyStatus::SourceUnreadable);
        if (n == 0) {
            if (!renameOver(out, QString::fromUtf8(destName_).toStdWString()))
                return fail(CopyStatus::DestFailed);
            done_ = true;
            in_.reset();
            break;
        }
        DWORD written = 0;
        OVERLAPPED to = at(copied_);
        if (!::WriteFile(out, buf, n, &written, &to) || written != n)
            return fail(CopyStatus::DestFailed);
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
    // The new file's descriptor stays open until this object ends: a reader
    // that holds its number must never find another file behind it.
    if (out_.isValid())
        removeWhenClosed(handleOf(out_));
    in_.reset();
    return false;
}

} // namespace platform
