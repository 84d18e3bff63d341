/*
 * Hands the bytes to the kernel unchanged; failures are not reported, and only an empty folder is
 * removed.
 */
#include "support/raw_folder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

void makeFolderByBytes(const QByteArray &path)
{
    ::mkdir(path.constData(), 0755);
}

void removeFolderByBytes(const QByteArray &path)
{
    ::rmdir(path.constData());
}

} // namespace testsupport
