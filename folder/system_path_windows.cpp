#include "folder/system_path.h"

namespace folder {

// Windows keeps every name as UTF-16 characters, and hands out their UTF-8:
// a name's bytes are always text, and name the folder as they are.
bool bytesAreText(const QByteArray &bytes)
{
    return !bytes.contains('\0') && QString::fromUtf8(bytes).toUtf8() == bytes;
}

QString pathFromBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace folder
