#pragma once
// A set in one file "NAME.kirela": a zip archive of the set's recordings,
// its "wyrazy" folder when it has one, and a small manifest (name, date,
// program version). Reading one back refuses anything a set would not hold
// and leaves nothing behind when it refuses. Plain functions on libarchive.

#include <QDateTime>
#include <QString>

namespace setfile {

// The bounds of a file that is read back.
inline constexpr int MaxEntries = 200;
inline constexpr qint64 MaxEntryBytes = qint64(64) << 20;
inline constexpr qint64 MaxTotalBytes = qint64(256) << 20;
struct Limits {
    int entries = MaxEntries;
    qint64 entryBytes = MaxEntryBytes;
    qint64 totalBytes = MaxTotalBytes;
};
// The manifest's name inside the archive.
inline constexpr char ManifestName[] = "kirela-zestaw.json";
// The folder of words a set may carry beside its recordings.
inline constexpr char WordsFolder[] = "wyrazy";

struct Manifest {
    QString name;
    QDateTime date;
    QString version;
};

// Writes the set in `folder` into `file` (replaced only once it is whole):
// the recordings directly in the folder and the regular files of its
// "wyrazy" folder, under the folder's own name. A folder whose names its
// check refuses, or that has no recordings, is not written. On failure
// returns false with a Polish message in `error`.
bool exportSet(const QString &folder, const QString &file, QString *error = nullptr,
               const QDateTime &when = QDateTime::currentDateTimeUtc());

// A free name for a set in `setsFolder`: `name` itself when no folder has
// it, else "name (2)", "name (3)", ..., shortened where needed to stay a
// valid set name.
QString freeName(const QString &name, const QString &setsFolder);

struct Imported {
    bool ok = false;
    QString folder;  // the new set's folder
    QString error;   // Polish, when not ok
    Manifest manifest;
};

// Reads `file` into a new folder of `setsFolder` (made when missing) under
// freeName() of the manifest's name. Everything is unpacked into a hidden
// folder beside the sets and renamed into place at the end; on any refusal
// the hidden folder is removed and nothing else was written.
// The bounds are counted as the bytes come out of the archive, so that a
// file that unpacks to far more than it says is stopped at the bound.
Imported importSet(const QString &file, const QString &setsFolder, const Limits &limits = {});

} // namespace setfile
