/*
 * Judges from the platform names and display settings whether Qt has anything to connect to. The
 * command line's platform outranks the environment's, and one usable name in the list is enough.
 */
#include "platform/display.h"

#include <QStringList>

namespace platform {

bool displayReachable(const DisplayEnvironment &env)
{
    const QString chosen = env.platformArgument.isEmpty() ? env.qpaPlatform : env.platformArgument;
    // A list of platforms to try in order, each with options after ':'.
    QStringList names;
    for (const QString &entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    const bool x11 = !env.display.isEmpty();
    const bool wayland = !env.waylandDisplay.isEmpty();
    // A list such as ";" names nothing and counts as no choice.
    if (names.isEmpty())
        return x11 || wayland;
    for (const QString &name : names) {
        if (name == QLatin1String("xcb")) {
            if (x11)
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            // With "wayland;xcb" and only DISPLAY set, this entry is passed over and xcb answers
            // true.
            if (wayland)
                return true;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace platform
