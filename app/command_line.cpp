#include "app/command_line.h"

#include "app/version.h"

#include <QtGlobal>

namespace cli {

namespace {

// Qt takes its own options with one dash or two.
bool isOption(const QString &argument, const char *name)
{
    QString a = argument;
    if (a.startsWith(QLatin1String("--")))
        a.remove(0, 1);
    return a == QLatin1Char('-') + QLatin1String(name);
}

} // namespace

Request requestFor(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QLatin1String("--help"))
            return Request::Help;
        if (a == QLatin1String("--version"))
            return Request::Version;
    }
    return Request::Run;
}

QString helpText()
{
    return QStringLiteral(
        "Użycie: kirela [--help | --version]\n"
        "Kirela – pomoc w nauce czytania sylab. Program nie ma innych opcji: katalog z nagraniami,\n"
        "głos, wielkość liter, czcionkę i kolor wybiera się w oknie „Ustawienia”.\n"
        "Domyślny katalog to Zasoby/Zasoby_1 w katalogu bieżącym, a gdy go nie ma,\n"
        "nagrania dołączone do programu.\n"
        "  --help     wypisuje ten opis i kończy\n"
        "  --version  wypisuje numer wersji i kończy\n"
        "\n"
        "Usage: kirela [--help | --version]\n"
        "Kirela – a teaching aid for reading Polish syllables. It has no other options: the folder of\n"
        "recordings, voice, letter size, font and colour are chosen in the \"Ustawienia\" window.\n"
        "The default folder is Zasoby/Zasoby_1 in the current folder, or, when there is none,\n"
        "the recordings that come with the program.\n"
        "  --help     print this text and exit\n"
        "  --version  print the version number and exit\n");
}

QString versionText()
{
    return QStringLiteral("Kirela ") + app::versionNumber()
           + QStringLiteral("\nLicencja / Licence: GPL-3.0-or-later\n");
}

DisplayEnvironment displayEnvironment(const QStringList &arguments)
{
    DisplayEnvironment env;
    env.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    env.display = qEnvironmentVariable("DISPLAY");
    env.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (isOption(arguments[i], "platform"))
            env.platformArgument = arguments[i + 1];
        else if (isOption(arguments[i], "display"))
            env.display = arguments[i + 1];
    }
    return env;
}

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
    if (names.isEmpty())
        return x11 || wayland;
    for (const QString &name : names) {
        if (name == QLatin1String("xcb")) {
            if (x11)
                return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return true;
        } else {
            return true;
        }
    }
    return false;
}

QString noDisplayMessage()
{
    return QStringLiteral(
        "Kirela: brak ekranu graficznego (DISPLAY ani WAYLAND_DISPLAY nie są ustawione); uruchom program z sesji pulpitu.\n"
        "Kirela: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session.\n");
}

} // namespace cli
