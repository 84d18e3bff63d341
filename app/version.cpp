#include "app/version.h"

// KIRELA_VERSION comes from the build (app/CMakeLists.txt).

namespace app {

QString versionNumber()
{
    return QStringLiteral(KIRELA_VERSION);
}

} // namespace app
