#include "platform/archive_names.h"

#include <QDir>

#include <string>

#include "platform/archive_calls.h"

namespace platform {

bool prepareMemberNames(archive *out)
{
    // Names in UTF-8, with the zip's flag that says so.
    return archive_write_set_options(out, "zip:hdrcharset=UTF-8") == ARCHIVE_OK;
}

void setMemberName(archive_entry *entry, const QString &name)
{
    archive_entry_copy_pathname_w(entry, name.toStdWString().c_str());
}

QByteArray memberName(archive_entry *entry)
{
    const wchar_t *wide = archive_entry_pathname_w(entry);
    return wide ? QString::fromWCharArray(wide).toUtf8() : QByteArray();
}

void setUnpackedPath(archive_entry *entry, const QString &path)
{
    archive_entry_copy_pathname_w(entry, QDir::toNativeSeparators(path).toStdWString().c_str());
}

int openArchiveFile(archive *in, const QString &file, size_t blockBytes)
{
    // A narrow path would lose a letter the ANSI code page lacks (a user
    // named "Łucja" has one in every path of hers).
    return archive_read_open_filename_w(in, QDir::toNativeSeparators(file).toStdWString().c_str(), blockBytes);
}

} // namespace platform
