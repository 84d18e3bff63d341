/*
 * Reads another process's state from /proc as raw bytes; a file that cannot be opened gives empty
 * bytes.
 */
#include "support/process_view.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace testsupport {

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QByteArray loadedLibraries(qint64 pid)
{
    return readAll(QStringLiteral("/proc/%1/maps").arg(pid));
}

QList<QByteArray> threadNames(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QList<QByteArray> names;
    // Each name keeps the newline that ends comm; a thread that ends after the listing leaves an
    // empty entry.
    for (const QString &task : QDir(proc + QStringLiteral("task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        names << readAll(proc + QStringLiteral("task/") + task + QStringLiteral("/comm"));
    return names;
}

} // namespace testsupport
