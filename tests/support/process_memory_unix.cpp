/*
 * Takes the process's figures from /proc/self and the heap's from the C library, reading afresh at
 * each call.
 */
#include "support/process_memory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace testsupport {

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // From "VmRSS:   1234 kB" the field name is cut, the blanks are trimmed and the first word is
    // kept: 1234.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field counts resident pages: 500 pages of 4096 bytes give 2048000.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

qint64 heapBytes()
{
    const struct mallinfo2 m = ::mallinfo2();
    // uordblks leaves out large blocks that were mapped on their own; hblkhd adds them.
    return qint64(m.uordblks + m.hblkhd);
}

int openFiles()
{
    // QDir::System lets in the links to pipes and sockets, which are not plain files.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace testsupport
