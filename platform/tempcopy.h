#pragma once
// The temporary copy of a recording that every playback goes through, and
// the file reading behind it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The copy's file name; it holds ASCII only, whatever the recording's name.
inline constexpr char TempCopyName[] = "kopia_ansii.xxx";

// The folder named by TEMP when that is set and not empty, otherwise the
// system's temporary folder; then the delimiter and the copy's name.
QString tempCopyPath();

// Copies `source` to `dest` byte for byte, replacing what is at `dest`.
// Only a regular file is read, without ever waiting on it. The copy is
// written into a new file of our own beside `dest` (created exclusively,
// owner-only) and renamed over `dest`, so a link planted at `dest` is
// replaced and never written through. Returns false when the source cannot
// be read, the new file cannot be made or written, or the rename fails; the
// new file is then removed and `dest` is left as it was.
bool copyFileReplacing(const QString &source, const QString &dest);

// The whole content of the regular file at `path`, read without waiting on
// it; nothing when it is not a regular file or cannot be read.
std::optional<QByteArray> readRegularFile(const QString &path);

} // namespace platform
