#pragma once
// The temporary copy of a recording that every playback goes through: the
// folder that holds it, and the copy itself.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

namespace platform {

// The copy's file name; it holds ASCII only, whatever the recording's name.
inline constexpr char TempCopyName[] = "kopia_ansii.xxx";

// A syllable lasts seconds; a larger file is refused before anything is
// copied, so that the temporary folder never fills up.
inline constexpr std::int64_t MaxRecordingBytes = std::int64_t(256) << 20;

// The folder for the copy: TEMP when it is set, not empty, and can take the
// copy; otherwise $XDG_RUNTIME_DIR when it is set and is a folder the user
// owns; otherwise the user's cache folder, created with mode 0700 when
// missing. Empty when none of them can be had. Never the shared system
// temporary folder. TEMP cannot take the copy when it is a shared sticky
// folder (such as /tmp) where another user's copy holds the name: the
// new copy could not be renamed over it (copyNameHeldByAnother). Checked
// at every call, so each playback picks its folder anew.
QString tempFolder();
// Whether `folder` is a sticky folder, not ours, in which the copy's name
// is held by a file of another user that we may not replace.
bool copyNameHeldByAnother(const QString &folder);
// tempFolder(), the delimiter and the copy's name; empty when there is no
// folder.
QString tempCopyPath();

// A descriptor that is closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    bool isValid() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now (when open) and takes `fd`; reports whether the close
    // succeeded.
    bool reset(int fd = -1);

private:
    int fd_;
};

enum class CopyStatus {
    Copied,           // (for a RecordingCopy under way: so far so good)
    SourceUnreadable, // missing, not a regular file, or a read failed
    TooLarge,         // over MaxRecordingBytes; nothing was written
    DestFailed,       // the new file could not be made, written or renamed
    Cancelled,        // `cancel` was set while copying
};

// A copy of a recording made step by step, so that its beginning can be
// read (through descriptor()) while the rest is still being copied. Only a
// regular file is read, without ever waiting on it, and only when it is at
// most MaxRecordingBytes long. The copy is written into a new file of our
// own beside the destination (created exclusively, owner-only) and renamed
// over the destination once complete, so a link planted there is replaced
// and never written through. A copy that fails or is dropped before it is
// complete is removed, and the destination is left as it was.
class RecordingCopy {
public:
    RecordingCopy() = default;
    ~RecordingCopy();
    RecordingCopy(const RecordingCopy &) = delete;
    RecordingCopy &operator=(const RecordingCopy &) = delete;

    // Opens the source and creates the new file; Copied when both worked.
    CopyStatus begin(const QString &source, const QString &dest);
    // Copies up to `bytes` more, and renames the copy into place when it is
    // complete. False on failure (status() says which).
    bool step(std::int64_t bytes);
    // Copies until at least `upTo` bytes are there, or the whole file;
    // stops early, returning false, once `cancel` (when given) is set.
    bool copyUpTo(std::int64_t upTo, const std::atomic<bool> *cancel = nullptr);

    CopyStatus status() const { return status_; }
    // Complete and renamed into place.
    bool done() const { return done_; }
    // The source's length when it was opened.
    std::int64_t size() const { return size_; }
    // The new file, readable; valid from begin() until this object ends
    // (after a failure it reads what was copied).
    int descriptor() const { return out_.get(); }
    FileDescriptor takeDescriptor() { return std::move(out_); }

private:
    bool fail(CopyStatus why);

    FileDescriptor in_, out_;
    QByteArray destName_, tempName_;
    CopyStatus status_ = CopyStatus::SourceUnreadable;
    std::int64_t size_ = 0;
    std::int64_t copied_ = 0;
    bool kernelCopy_ = true;
    bool done_ = false;
};

} // namespace platform
