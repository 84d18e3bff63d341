/*
 * Hands names to libarchive as narrow bytes: member names in UTF-8, disk paths in the encoding
 * QFile uses for file names.
 */
#include "platform/archive_names.h"

#include <QFile>

#include "platform/archive_calls.h"

namespace platform {

bool prepareMemberNames(archive *)
{
    return true;
}

void setMemberName(archive_entry *entry, const QString &name)
{
    archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
}

QByteArray memberName(archive_entry *entry)
{
    const char *raw = archive_entry_pathname(entry);
    // libarchive gives null for an entry without a name; otherwise the bytes are copied, so the
    // result outlives the entry.
    return raw ? QByteArray(raw) : QByteArray();
}

void setUnpackedPath(archive_entry *entry, const QString &path)
{
    archive_entry_set_pathname(entry, QFile::encodeName(path).constData());
}

int openArchiveFile(archive *in, const QString &file, size_t blockBytes)
{
    return archive_read_open_filename(in, QFile::encodeName(file).constData(), blockBytes);
}

} // namespace platform
