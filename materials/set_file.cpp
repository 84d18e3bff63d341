/*
 * Packs a set's folder into one zip file and unpacks such a file into a new folder among the
 * user's sets. exportSet() checks the files first, then writes a JSON manifest and the files
 * through a QSaveFile, which takes the target's name only at commit(). importSet() unpacks into a
 * hidden folder, checking each entry's name, type and size as it comes, then reads the manifest
 * and renames the folder into place. Both stop at the first error with a Polish message, and
 * destructors clear away what was half done.
 */
#include "materials/set_file.h"

#include "app/version.h"
#include "folder/scan.h"
#include "platform/archive_names.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "recorder/set_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// libarchive is loaded when a set file is first written or read.
#include "platform/archive_calls.h"

namespace setfile {

namespace {

// With these deleters each early return frees its libarchive handles; freeing an archive that is
// still open closes it first.
struct ReadDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
// Serves both the zip being written by exportSet() and the disk writer of importSet().
struct WriteDeleter {
    void operator()(archive *a) const { archive_write_free(a); }
};
// Only for entries made with archive_entry_new(). The entry that archive_read_next_header() hands
// out belongs to the reader and must not be freed.
struct EntryDeleter {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using Writer = std::unique_ptr<archive, WriteDeleter>;
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

QString quoted(const QString &name)
{
    return QStringLiteral("„%1”").arg(name);
}

// The files of a set, as names inside the archive with their paths.
struct Member {
    QString name;
    QString path;
};

// `error` must not be null here; exportSet() passes a string of its own. Members are added only
// after all the recordings' names have passed, recordings first, then the files of the words
// folder by name.
bool listMembers(const QString &folderText, QList<Member> *members, QString *error)
{
    QStringList notUtf8;
    const folder::Recordings recordings = folder::readRecordings(folderText, &notUtf8);
    if (recordings.isEmpty()) {
        *error = folder::noRecordingsMessage();
        return false;
    }
    if (const folder::NameCheck check = folder::checkNames(recordings, notUtf8); !check.pass) {
        *error = folder::offenceMessage(check.kind, check.name);
        return false;
    }
    const QDir dir(folderText);
    for (const QString &name : recordings.all())
        members->append({name, dir.filePath(name)});
    const QString words = QLatin1String(WordsFolder);
    const QDir wordsDir(dir.filePath(words));
    // The words folder is optional: without one the set is just its recordings.
    if (QFileInfo(wordsDir.path()).isDir()) {
        // Links are left out, since opening one would pack the contents of a file from somewhere
        // else.
        for (const QFileInfo &info : wordsDir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            if (!info.isSymLink())
                members->append({words + QLatin1Char('/') + info.fileName(), info.filePath()});
    }
    return true;
}

// libarchive calls this with the pointer given to archive_write_open2(). It expects the number of
// bytes taken, or -1 to make the write fail.
la_ssize_t writeToSaveFile(archive *, void *file, const void *buffer, size_t length)
{
    const qint64 written = static_cast<QSaveFile *>(file)->write(static_cast<const char *>(buffer), qint64(length));
    return written < 0 ? -1 : la_ssize_t(written);
}

bool addMember(archive *out, const QString &name, const QByteArray &data, const QDateTime &when)
{
    Entry entry(archive_entry_new());
    platform::setMemberName(entry.get(), name);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The size goes into the header before the data, so the whole file has to be in memory and its
    // length known here.
    archive_entry_set_size(entry.get(), data.size());
    archive_entry_set_mtime(entry.get(), when.toSecsSinceEpoch(), 0);
    if (archive_write_header(out, entry.get()) != ARCHIVE_OK)
        return false;
    // A short count is a failure too: the entry would hold less than its header says.
    return archive_write_data(out, data.constData(), size_t(data.size())) == la_ssize_t(data.size());
}

// Why an entry's name has no place in a set, or empty when it has one. A
// set holds the manifest, its recordings directly, and the files of its
// words folder; each name passes the folder's own checks.
QString nameProblem(const QString &path, bool isDir, bool validUtf8)
{
    const QString refused = QStringLiteral("Plik zestawu zawiera niedozwoloną nazwę %1.").arg(quoted(path));
    // A backslash is refused on every system because Windows reads it as a folder separator; a
    // leading slash would make the path absolute.
    if (!validUtf8 || path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return refused;
    QStringList parts = path.split(QLatin1Char('/'));
    // A folder's name ends in a slash, so "x/" splits into "x" and an empty part, which is
    // dropped. For a file an empty last part stays and is refused below.
    if (isDir && parts.last().isEmpty())
        parts.removeLast();
    // "a//b" has an empty part, ".." would climb out of the target folder, and a leading dot would
    // make a hidden file.
    for (const QString &part : std::as_const(parts))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.startsWith(QLatin1Char('.'))
            || !platform::reservedNameCharacter(part).isNull())
            return refused;
    const QString words = QLatin1String(WordsFolder);
    // The words folder is the only folder a set may have, and it cannot have folders inside it.
    if (isDir)
        return parts == QStringList{words} ? QString() : refused;
    // The manifest is let through before the rules for recordings, which its name need not meet.
    if (parts.size() == 1 && parts[0] == QLatin1String(ManifestName))
        return QString();
    if (parts.size() > 2 || (parts.size() == 2 && parts[0] != words))
        return refused;
    const QString &file = parts.last();
    // The extension is required only of files directly in the set; the words folder may hold other
    // kinds.
    if (!folder::endsWithRecordingExtension(file.toUtf8()) && parts.size() == 1)
        return refused;
    // The folder's own checks: no space, no one-letter name but "I.wav".
    if (const folder::NameCheck check = folder::checkNames(QStringList{file}); !check.pass)
        return folder::offenceMessage(check.kind, check.name);
    return QString();
}

QString noLibraryMessage()
{
    return QStringLiteral("Nie można wczytać biblioteki libarchive: pliku zestawu nie da się zapisać ani odczytać.");
}

QString damagedMessage()
{
    return QStringLiteral("Plik zestawu jest uszkodzony albo nie jest plikiem zestawu Kireli.");
}

} // namespace

bool exportSet(const QString &folderText, const QString &file, QString *error, const QDateTime &when)
{
    QString why;
    // The caller may pass no `error`; the result is then just false.
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!platform::archiveLibrary())
        return fail(noLibraryMessage());
    QList<Member> members;
    if (!listMembers(folderText, &members, &why))
        return fail(why);
    const QString cantWrite = QStringLiteral("Nie można zapisać pliku %1.").arg(quoted(QFileInfo(file).fileName()));

    // Writes to a temporary file beside the target until commit(), so a failed export leaves an
    // older file of that name as it was.
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly))
        return fail(cantWrite);
    // Declared after `target` so that it is destroyed before it: freeing an open archive can still
    // write through the callback.
    Writer out(archive_write_new());
    archive_write_set_format_zip(out.get());
    archive_write_zip_set_compression_deflate(out.get());
    // Every byte goes out as it is written; the last block is not padded.
    archive_write_set_bytes_in_last_block(out.get(), 1);
    if (!platform::prepareMemberNames(out.get())
        || archive_write_open2(out.get(), &target, nullptr, writeToSaveFile, nullptr, nullptr) != ARCHIVE_OK)
        return fail(cantWrite);

    QJsonObject manifest;
    // importSet() names the new folder after this. cleanPath() keeps a trailing slash from making
    // it empty.
    manifest[QStringLiteral("name")] = QFileInfo(QDir::cleanPath(folderText)).fileName();
    manifest[QStringLiteral("date")] = when.toUTC().toString(Qt::ISODate);
    manifest[QStringLiteral("version")] = app::versionNumber();
    if (!addMember(out.get(), QLatin1String(ManifestName), QJsonDocument(manifest).toJson(), when))
        return fail(cantWrite);
    for (const Member &m : std::as_const(members)) {
        QFile in(m.path);
        // A file over the bound is refused before it is read, which also limits what readAll()
        // below takes into memory.
        if (!in.open(QIODevice::ReadOnly) || in.size() > MaxEntryBytes)
            return fail(QStringLiteral("Nie można odczytać pliku %1.").arg(quoted(m.name)));
        if (!addMember(out.get(), m.name, in.readAll(), when))
            return fail(cantWrite);
    }
    // Closing writes the zip's directory of entries through `target`, so it has to come before
    // commit(), and either can fail on a full disk.
    if (archive_write_close(out.get()) != ARCHIVE_OK || !target.commit())
        return fail(cantWrite);
    return true;
}

QString freeName(const QString &name, const QString &setsFolder)
{
    const QDir dir(setsFolder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return name;
    // With "ma" taken this tries "ma (2)", then "ma (3)" and so on until a name is free.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString base = name;
        // Characters are cut from the end until name and number together pass the rules. Each
        // number starts again from the whole name, as " (10)" is a character longer than " (9)".
        while (!base.isEmpty() && !recorder::setNameProblem(base + suffix).isEmpty())
            base.chop(1);
        const QString candidate = base + suffix;
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

Imported importSet(const QString &file, const QString &setsFolder, const Limits &limits)
{
    Imported result;
    const auto fail = [&](const QString &text) {
        result.error = text;
        return result;
    };
    if (!platform::archiveLibrary())
        return fail(noLibraryMessage());
    if (!QDir().mkpath(setsFolder))
        return fail(QStringLiteral("Nie można utworzyć katalogu %1.").arg(quoted(setsFolder)));
    // Removed with all it holds unless renamed into place.
    QTemporaryDir hidden(QDir(setsFolder).filePath(QStringLiteral(".import-XXXXXX")));
    // The hidden folder lies in the sets folder itself, so the rename at the end stays on one file
    // system and moves no data.
    if (!hidden.isValid())
        return fail(QStringLiteral("Nie można utworzyć katalogu w %1.").arg(quoted(setsFolder)));

    Reader in(archive_read_new());
    // Only a plain zip is accepted; with no other filter a zip wrapped in another compression does
    // not open.
    archive_read_support_format_zip(in.get());
    archive_read_support_filter_none(in.get());
    if (platform::openArchiveFile(in.get(), file, 64 * 1024) != ARCHIVE_OK)
        return fail(QFileInfo::exists(file) ? damagedMessage()
                                            : QStringLiteral("Nie ma pliku %1.").arg(quoted(QFileInfo(file).fileName())));

    // The library's own guards on every path it writes, though each name has
    // been checked already and made absolute below the hidden folder.
    Writer disk(archive_write_disk_new());
    archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                   | ARCHIVE_EXTRACT_NO_OVERWRITE);

    int entries = 0;
    // Sums the unpacked bytes of all entries, the manifest's included.
    qint64 total = 0;
    QByteArray manifestBytes;
    int recordings = 0;
    const QString tooLarge = QStringLiteral("Plik zestawu jest za duży: zestaw może mieć najwyżej %1 plików, "
                                            "plik najwyżej 64 MiB, a wszystkie razem najwyżej 256 MiB.")
                                 .arg(MaxEntries);
    for (;;) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(in.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A warning about a name that is not in the archive's character set
        // leaves the raw name, which the checks below refuse.
        if (status != ARCHIVE_OK && !(status == ARCHIVE_WARN && entry))
            return fail(damagedMessage());
        // Folders and the manifest count as entries too. With a limit of 10 the eleventh entry
        // ends the import.
        if (++entries > limits.entries)
            return fail(tooLarge);
        const QByteArray nameBytes = platform::memberName(entry);
        bool valid = false;
        const QString name = folder::decodeFileName(nameBytes, &valid);
        const mode_t type = archive_entry_filetype(entry);
        // The link fields are looked at beside the type, because a hard link can come with the
        // type of a regular file.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR))
            return fail(QStringLiteral("Plik zestawu zawiera dowiązanie albo plik specjalny %1.").arg(quoted(name)));
        const bool isDir = type == AE_IFDIR;
        if (const QString problem = nameProblem(name, isDir, valid); !problem.isEmpty())
            return fail(problem);
        // Refuses early by the size the entry states. A zip may leave the size out, so the bytes
        // are counted again below.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.entryBytes)
            return fail(tooLarge);
        const bool isManifest = name == QLatin1String(ManifestName);
        // nameProblem() has let a file directly in the set through only with a recording's
        // extension, so each one counted here has one.
        if (!isManifest && !isDir && !name.contains(QLatin1Char('/')))
            ++recordings;

        // A fresh entry carries only the path, the type and fixed permissions to the disk; owner,
        // mode and times from the archive are left behind.
        Entry out(archive_entry_new());
        platform::setUnpackedPath(out.get(), hidden.filePath(name));
        archive_entry_set_filetype(out.get(), isDir ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(out.get(), isDir ? 0755 : 0644);
        // The manifest is kept in memory and not written out, so the new folder holds only the
        // set.
        if (!isManifest && archive_write_header(disk.get(), out.get()) != ARCHIVE_OK)
            return fail(QStringLiteral("Nie można zapisać pliku %1: %2.")
                            .arg(quoted(name), QString::fromLocal8Bit(archive_error_string(disk.get()))));
        if (isDir)
            continue;

        // Counted as it comes: a file that unpacks to more than it says
        // is stopped at the bound, not after.
        qint64 size = 0;
        for (;;) {
            const void *block = nullptr;
            size_t length = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(in.get(), &block, &length, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK)
                return fail(damagedMessage());
            // A block may start beyond the end of the last one and leave a hole, so the size is
            // the furthest end seen. A 1 KiB block at offset 63 MiB gives a size of 63 MiB + 1 KiB
            // but adds only 1 KiB to `total`.
            size = std::max<qint64>(size, offset + qint64(length));
            total += qint64(length);
            // Tested before the block is written, so nothing past a bound reaches the disk.
            if (size > limits.entryBytes || total > limits.totalBytes)
                return fail(tooLarge);
            if (isManifest) {
                // The manifest has its own bound of 65536 bytes, as it is gathered in memory.
                if (manifestBytes.size() + qint64(length) > 64 * 1024)
                    return fail(damagedMessage());
                manifestBytes.append(static_cast<const char *>(block), qsizetype(length));
            } else if (archive_write_data_block(disk.get(), block, length, offset) != ARCHIVE_OK) {
                return fail(QStringLiteral("Nie można zapisać pliku %1.").arg(quoted(name)));
            }
        }
        if (!isManifest && archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
            return fail(QStringLiteral("Nie można zapisać pliku %1.").arg(quoted(name)));
    }
    // libarchive puts off some work on folders, such as their final permissions, until closing.
    // That goes by the hidden path, so it must be done before the rename.
    if (archive_write_close(disk.get()) != ARCHIVE_OK)
        return fail(QStringLiteral("Nie można zapisać zestawu w %1.").arg(quoted(setsFolder)));

    QJsonParseError parseError;
    const QJsonObject manifest = QJsonDocument::fromJson(manifestBytes, &parseError).object();
    // `manifestBytes` is also empty when the archive had no manifest at all.
    if (manifestBytes.isEmpty() || parseError.error != QJsonParseError::NoError)
        return fail(damagedMessage());
    result.manifest.name = manifest.value(QStringLiteral("name")).toString();
    // A missing or unreadable date gives an invalid QDateTime and does not stop the import; of the
    // manifest's values only the name is checked.
    result.manifest.date = QDateTime::fromString(manifest.value(QStringLiteral("date")).toString(), Qt::ISODate);
    result.manifest.version = manifest.value(QStringLiteral("version")).toString();
    // The name comes from the file and becomes a folder's name, so it must pass the rules for set
    // names before it is used in a path.
    if (const QString problem = recorder::setNameProblem(result.manifest.name); !problem.isEmpty())
        return fail(QStringLiteral("Plik zestawu podaje niedozwoloną nazwę zestawu: %1").arg(problem));
    if (recordings == 0)
        return fail(QStringLiteral("Plik zestawu nie zawiera nagrań."));

    // Into place in one step, never over a set that is there.
    const QString name = freeName(result.manifest.name, setsFolder);
    // `name` may carry a number that freeName() added, while result.manifest.name keeps the name
    // given in the file.
    const QString target = QDir(setsFolder).filePath(name);
    // The mode of a set's folder (the hidden one is the owner's alone), given
    // while it still has the hidden name.
    QFile::setPermissions(hidden.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Another program may take the name after freeName() looked; the rename then fails and does
    // not replace that folder.
    if (!platform::renameNoReplace(hidden.path(), target))
        return fail(QStringLiteral("Nie można zapisać zestawu %1.").arg(quoted(name)));
    // The folder has left its hidden path, so there is nothing for QTemporaryDir to remove. On
    // every earlier return it still deletes the partial set.
    hidden.setAutoRemove(false);
    result.ok = true;
    result.folder = target;
    return result;
}

} // namespace setfile
