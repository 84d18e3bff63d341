/*
 * Opens, reads, replaces, renames, identifies and lists files through Win32 handles, some of them
 * handed out wrapped in C runtime descriptors. A ReplacingFile makes a hidden temporary file
 * beside its target, and commit flushes it, renames it over the target through its open handle and
 * closes it. If that does not succeed, the temporary file is marked to go when it is closed. The
 * functions in handles do this renaming and marking, and need handles opened with DELETE access.
 * Functions given a path refuse an empty one and one holding a null character, at which Win32
 * would cut the name short.
 */
#include "platform/file_io.h"
#include "platform/file_handles_windows.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <io.h>
#include <random>
#include <string>
#include <windows.h>

namespace platform {

using handles::removeWhenClosed;
using handles::renameOver;

namespace {

// The descriptor keeps ownership of the handle, so the result must not be closed on its own.
HANDLE handleOf(int fd)
{
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Whether an open handle is a file on a disk, not a folder.
bool isRegularHandle(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info {};
    // Pipes and consoles fail the type test; an opened folder passes it, so its attributes are
    // looked at too.
    return h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_DISK
        && ::GetFileInformationByHandle(h, &info)
        && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// Writes *size only on success; on false the caller's value is untouched.
bool regularFileSize(int fd, std::int64_t *size)
{
    const HANDLE h = handleOf(fd);
    LARGE_INTEGER length {};
    if (!isRegularHandle(h) || !::GetFileSizeEx(h, &length))
        return false;
    *size = length.QuadPart;
    return true;
}

// Returns the number of bytes read, which can be fewer than asked for, 0 at the end of the file
// and -1 on failure.
std::int64_t readAt(int fd, void *buf, std::int64_t size, std::int64_t offset)
{
    const HANDLE h = handleOf(fd);
    if (h == INVALID_HANDLE_VALUE || size < 0 || offset < 0)
        return -1;
    // The offset goes with the call; every read and write of these files
    // gives its own, so the handle's position is never relied on.
    OVERLAPPED at {};
    // The offset travels in two halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = DWORD(std::uint64_t(offset) & 0xffffffffu);
    at.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    DWORD got = 0;
    // ReadFile counts in a DWORD, so one call is held to 1 << 30 bytes; a caller wanting more has
    // to call again from the offset it reached.
    const DWORD want = DWORD(std::min<std::int64_t>(size, 1 << 30));
    // With an OVERLAPPED given, a read starting at or past the end fails with ERROR_HANDLE_EOF,
    // which is the ordinary end here and not an error.
    if (!::ReadFile(h, buf, want, &got, &at))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

bool closeFile(int fd)
{
    // This closes the handle under the descriptor as well, so no CloseHandle may follow.
    return ::_close(fd) == 0;
}

namespace {

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Takes over `h`: the returned descriptor owns it, and when none can be made the handle is closed
// here, so callers have nothing to clean up after -1.
int descriptorOf(HANDLE h, int flags)
{
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    // _O_BINARY keeps the runtime from translating line ends, which would change the bytes and
    // their count.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        ::CloseHandle(h);
    return fd;
}

} // namespace

int openForReading(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return -1;
    // Sharing everything, deletion included, lets others write, rename or replace the file while
    // it is being read here.
    return descriptorOf(::CreateFileW(wide(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                        _O_RDONLY);
}

// An fd_ below zero means that no temporary file was made; commit then returns false and the
// destructor does nothing.
ReplacingFile::ReplacingFile(const QString &path) : path_(path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return;
    const QFileInfo target(path);
    // The temporary file lies in the target's own folder because a rename by handle cannot cross
    // volumes. For C:/a/b.txt the base is C:\a\.b.txt, and a dot and twelve hex digits follow.
    const std::wstring base = wide(target.absolutePath() + QStringLiteral("/.") + target.fileName());
    std::random_device seed;
    std::mt19937_64 pick(seed());
    // DELETE access is asked for below because both the later rename and the removal work through
    // this same handle. Leaving out FILE_SHARE_WRITE keeps other writers away meanwhile.
    for (int tries = 0; tries < 16 && fd_ < 0; ++tries) {
        const unsigned long long n = pick();
        std::wstring name = base + L'.';
        // Takes four bits a turn, lowest first: an `n` ending in 0x1a begins the suffix with "a1".
        for (int i = 0; i < 12; ++i)
            name.push_back(L"0123456789abcdef"[(n >> (4 * i)) & 15]);
        // CREATE_NEW fails on any entry of that name, a planted link too.
        const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // Only a taken name is worth another number; other errors, such as a missing folder,
            // would just come again.
            if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return;
        }
        fd_ = descriptorOf(h, _O_RDWR);
        if (fd_ >= 0)
            temp_ = QString::fromStdWString(name).toUtf8();
    }
}

// The mark has to be set before the close, since it is the closing that removes the file.
ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) {
        if (!done_)
            removeWhenClosed(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)));
        ::_close(fd_);
    }
}

// Works once: whatever the outcome, the descriptor is closed and fd_ becomes -1, so a second call
// returns false and the destructor finds nothing to do.
bool ReplacingFile::commit()
{
    if (fd_ < 0)
        return false;
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    // The content must reach the disk before the name changes hands; otherwise a crash could leave
    // the target's name on incomplete data.
    bool ok = ::FlushFileBuffers(h);
    if (ok) {
        // The open file takes the name, replacing what had it (a link is
        // replaced, never followed, an old file still open moved aside);
        // then it is shown again.
        ok = renameOver(h, wide(QFileInfo(path_).absoluteFilePath()));
    }
    if (ok) {
        FILE_BASIC_INFO basic {};
        // The present values are read first so that the file's times are written back as they
        // were. A failure here does not change the result, as the new file already has its name.
        if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
            basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_HIDDEN);
            // Zero attributes mean "leave as they are" to Windows, so a file that was only hidden
            // would stay hidden without this.
            if (basic.FileAttributes == 0)
                basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
        }
    } else {
        removeWhenClosed(h);
    }
    done_ = true;
    // The close stands first so that it runs even when `ok` is already false.
    ok = ::_close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
}

// Paths leading to the same file, through links too, give the same text. The empty text means
// failure, so two empty results do not show that two files are the same.
QString fileIdentity(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return QString();
    // FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened as well.
    const HANDLE h = ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return QString();
    BY_HANDLE_FILE_INFORMATION info {};
    const bool ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!ok)
        return QString();
    // Widened before the shift, or the high half would be lost: high 1 and low 2 give 4294967298.
    const quint64 index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return QStringLiteral("%1:%2").arg(info.dwVolumeSerialNumber).arg(index);
}

bool renameNoReplace(const QString &from, const QString &to)
{
    // A move to another volume fails as well, since MOVEFILE_COPY_ALLOWED is not given.
    if (from.isEmpty() || to.isEmpty() || from.contains(QChar(0)) || to.contains(QChar(0)))
        return false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0);
}

// Asks `wanted` by name before looking at the kind, so links with unwanted names are never opened.
// The entries "." and ".." are offered like others, and with EntryKind::Folder they reach `found`
// unless `wanted` turns them down.
bool listFolder(const QString &path, const std::function<bool(const QByteArray &name)> &wanted,
                const std::function<void(const QByteArray &name)> &found, EntryKind kind)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    QString pattern = path;
    if (!pattern.endsWith(QLatin1Char('\\')) && !pattern.endsWith(QLatin1Char('/')))
        pattern += QLatin1Char('\\');
    const std::wstring folder = pattern.toStdWString();
    const std::wstring all = folder + L'*';
    WIN32_FIND_DATAW data {};
    const HANDLE find = ::FindFirstFileExW(all.c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    // A missing folder gives ERROR_PATH_NOT_FOUND instead, and so false.
    if (find == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // an empty folder
    do {
        // Windows holds names in UTF-16; their UTF-8 is what is offered.
        const QByteArray raw = QString::fromWCharArray(data.cFileName).toUtf8();
        if (!wanted(raw))
            continue;
        const bool folders = kind == EntryKind::Folder;
        bool regular = folders ? (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                               : !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                && !(data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
        // The attributes so far are those of the link itself, so its target has to be checked.
        if (regular && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            // A link counts when it leads to what is looked for; it is
            // opened for its attributes only, never read.
            const std::wstring file = folder + data.cFileName;
            const HANDLE h = ::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                           nullptr);
            BY_HANDLE_FILE_INFORMATION info {};
            // A link whose target is gone cannot be opened and is left out.
            regular = h != INVALID_HANDLE_VALUE && (folders ? ::GetFileInformationByHandle(h, &info)
                        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                                            : isRegularHandle(h));
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        }
        if (regular)
            found(raw);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return true;
}

namespace handles {

// The name goes only once the handles to the file are closed; until then `h` stays usable.
void removeWhenClosed(HANDLE h)
{
    FILE_DISPOSITION_INFO remove {};
    remove.DeleteFile = TRUE;
    ::SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove);
}

bool renameTo(HANDLE h, const std::wstring &dest, bool replace)
{
    // FILE_RENAME_INFO ends in an array of one character that the name runs past, so structure and
    // name share one buffer. The length is in bytes without the closing null: four characters
    // count as 8.
    std::string buf(sizeof(FILE_RENAME_INFO) + dest.size() * sizeof(wchar_t), '\0');
    auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buf.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(dest.size() * sizeof(wchar_t));
    std::copy(dest.begin(), dest.end(), info->FileName);
    return ::SetFileInformationByHandle(h, FileRenameInfo, info, DWORD(buf.size()));
}

// Tries a plain replacement first. If that fails, the old file is moved aside, `h` takes the free
// name, and the old file is marked for removal. Between the two renames `dest` names no file for a
// moment.
bool renameOver(HANDLE h, const std::wstring &dest)
{
    if (renameTo(h, dest, true))
        return true;
    // Opens a link itself and not its target; a folder can be opened too, so that the check below
    // can refuse it.
    const HANDLE old = ::CreateFileW(dest.c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (old == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    bool ok = ::GetFileInformationByHandle(old, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (ok) {
        const size_t slash = dest.find_last_of(L"\\/");
        const std::wstring folder = slash == std::wstring::npos ? std::wstring() : dest.substr(0, slash + 1);
        const std::wstring name = slash == std::wstring::npos ? dest : dest.substr(slash + 1);
        std::random_device seed;
        // One draw gives 32 bits, so two fill the sixteen hex digits. C:\a\b.txt is moved to
        // C:\a\.b.txt.old. and those digits.
        const unsigned long long n = (static_cast<unsigned long long>(seed()) << 32) | seed();
        std::wstring aside = folder + L"." + name + L".old.";
        for (int i = 0; i < 16; ++i)
            aside.push_back(L"0123456789abcdef"[(n >> (4 * i)) & 15]);
        ok = renameTo(old, aside, false);
        if (ok) {
            // Without replacing, so that a file which took the name in the meantime is not
            // overwritten.
            ok = renameTo(h, dest, false);
            if (ok)
                removeWhenClosed(old);
            else
                // Whatever took the name in between, the old file is
                // given its name back rather than lost.
                renameTo(old, dest, false);
        }
    }
    ::CloseHandle(old);
    return ok;
}

} // namespace handles

} // namespace platform
