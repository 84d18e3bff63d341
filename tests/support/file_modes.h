#pragma once
// Whether the file system under a folder keeps POSIX modes (owner, group
// and others' bits): Linux's do; Windows keeps none, and Qt shows every
// file there as readable and writable by all.

#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace testsupport {

inline bool fileModesKept(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/modes-XXXXXX"));
    if (!probe.open())
        return false;
    return probe.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && (probe.permissions() & 0x0077) == 0;
}

} // namespace testsupport
