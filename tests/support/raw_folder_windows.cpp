/*
 * Takes the bytes as UTF-8 for Qt's folder calls; failures are not reported.
 */
#include "support/raw_folder.h"

#include <QDir>
#include <QString>

namespace testsupport {

void makeFolderByBytes(const QByteArray &path)
{
    QDir().mkdir(QString::fromUtf8(path));
}

void removeFolderByBytes(const QByteArray &path)
{
    QDir().rmdir(QString::fromUtf8(path));
}

} // namespace testsupport
