#include "recorder/set_files.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <memory>
#include <string>
#include <windows.h>

namespace recorder {

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// A real folder: not a file, and not a link or junction to a folder.
bool isRealFolder(const QString &path)
{
    const DWORD a = ::GetFileAttributesW(native(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)
        && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A held folder is held through a lock file beside it, which Qt's lock
// finds stale once the process that took it has gone.
QString lockOf(const QString &folder)
{
    return folder + QStringLiteral(".lock");
}

} // namespace

bool pathTaken(const QString &path)
{
    return ::GetFileAttributesW(native(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder takes the access rules of the folder above it, as every folder
// a Windows user makes does: `mode` is not used.
HeldFolder::HeldFolder(const QString &parent, const QString &prefix, int)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && path_.isEmpty(); ++attempt) {
        QString name = parent + QLatin1Char('/') + prefix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        auto lock = std::make_unique<QLockFile>(lockOf(name));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        if (!::CreateDirectoryW(native(name).c_str(), nullptr))
            continue;
        path_ = name;
        lock_ = lock.release();
        handle_ = 0;
    }
}

HeldFolder::~HeldFolder()
{
    if (!path_.isEmpty())
        QDir(path_).removeRecursively();
    delete static_cast<QLockFile *>(lock_);
}

// A folder being renamed or another program's handle still open in it makes
// a rename fail for a moment (a sharing violation, or access denied while
// the other's handle closes): such a rename is tried again a little later.
static bool transient(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// Windows cannot exchange two folders in one step: the old set is first
// moved aside to this folder's name and then removed with it. Another
// program may save under the same name meanwhile, so each step looks again
// at what the name holds when it did not go through.
HeldFolder::Move HeldFolder::moveTo(const QString &target, bool replace)
{
    if (!isValid())
        return Move::Failed;
    const std::wstring from = native(path_), to = native(target);
    const QString aside = path_ + QStringLiteral("-alt");
    constexpr int Attempts = 100; // 10 ms apart
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (attempt > 0)
            ::Sleep(10);
        const bool taken = pathTaken(target);
        if (taken && !replace)
            return Move::Taken;
        if (taken && !isRealFolder(target))
            return Move::Failed;
        if (!taken) {
            if (::MoveFileExW(from.c_str(), to.c_str(), 0)) {
                path_.clear();
                return Move::Done;
            }
            const DWORD error = ::GetLastError();
            if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || transient(error))
                continue; // the name was taken meanwhile, or is being renamed
            return Move::Failed;
        }
        if (!::MoveFileExW(to.c_str(), native(aside).c_str(), 0)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || transient(error))
                continue; // gone meanwhile, or still open in another program
            return Move::Failed;
        }
        if (::MoveFileExW(from.c_str(), to.c_str(), 0)) {
            QDir(aside).removeRecursively();
            return Move::Done;
        }
        // Another program's set took the name in between: the old set is
        // put back if it can be, and the name is looked at again.
        if (!::MoveFileExW(native(aside).c_str(), to.c_str(), 0))
            QDir(aside).removeRecursively();
    }
    return Move::Failed;
}

void removeUnheld(const QString &parent, const QString &prefix)
{
    // The names are matched here, not by a name filter: a filter is a
    // pattern, whose per-thread memory this Qt frees wrongly when a thread
    // not made by Qt ends (a sweep may run on one).
    const QStringList names = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString folder = parent + QLatin1Char('/') + name;
        QString base = folder;
        if (base.endsWith(QStringLiteral("-alt")))
            base.chop(4);
        QLockFile lock(lockOf(base));
        if (!lock.tryLock(0))
            continue;
        if (isRealFolder(folder))
            QDir(folder).removeRecursively();
    }
}

bool linkRecording(const QString &source, const QString &target)
{
    return ::CreateHardLinkW(native(target).c_str(), native(source).c_str(), nullptr) != 0;
}

} // namespace recorder
