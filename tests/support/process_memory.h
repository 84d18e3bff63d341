#pragma once
// This process's memory as the kernel counts it, for tests and figures.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

namespace testsupport {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when absent.
inline qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak resident size afresh from the current one.
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace testsupport
