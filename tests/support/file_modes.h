#pragma once
// Whether the file system under a folder keeps POSIX modes (owner, group
// and others' bits): Linux's do; Windows keeps none, and Qt shows every
// file there as readable and writable by all.

#include "support/linux_only.h"

#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace testsupport {

// Always so on Linux, so that no mode check there is ever passed over (a
// probe that cannot be made must not make it look optional).
inline bool fileModesKept(const QString &folder)
{
    if (OnLinux)
        return true;
    QTemporaryFile probe(folder + QStringLiteral("/modes-XXXXXX"));
    if (!probe.open())
        return false;
    return probe.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && (probe.permissions() & 0x0077) == 0;
}

} // namespace testsupport
