/*
 * Reads the raw arguments before an application object exists, so Qt's own options are still among
 * them and have to be told apart from folders here. main asks requestFor first, then startFor,
 * then displayReachable with what displayEnvironment gathered, and any of these steps can end the
 * run with a text. No state is kept between calls: the functions work on what they are passed, and
 * only displayEnvironment also reads the process environment.
 */
#include "app/command_line.h"

#include "app/version.h"

#include <QDir>
#include <QtGlobal>

namespace cli {

namespace {

// Qt takes its own options with one dash or two.
bool isOption(const QString &argument, const char *name)
{
    QString a = argument;
    // Dropping one of two dashes leaves a single spelling to compare: "--platform" and "-platform"
    // both become "-platform". The whole argument has to match, so "-platform=xcb" is not
    // recognised.
    if (a.startsWith(QLatin1String("--")))
        a.remove(0, 1);
    return a == QLatin1Char('-') + QLatin1String(name);
}

// Qt's own options that take the next argument as their value.
bool takesValue(const QString &argument)
{
    // A name missing here would make its value count as a folder: without "style", "-style fusion
    // nagrania" would give two folders and end the program.
    static const char *const withValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowtitle", "qwindowicon", "geometry", "title", "icon", "display", "name",
        "style", "stylesheet", "session"};
    for (const char *name : withValue)
        if (isOption(argument, name))
            return true;
    return false;
}

} // namespace

QStringList folderArguments(const QStringList &arguments)
{
    QStringList folders;
    // The index also moves inside the body, past the value of an option, so "-platform xcb
    // nagrania" yields only "nagrania".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!a.startsWith(QLatin1Char('-')))
            folders << a;
        else if (takesValue(a))
            ++i;
    }
    return folders;
}

Start startFor(const QStringList &arguments, const QString &workingFolder)
{
    Start start;
    const QStringList folders = folderArguments(arguments);
    if (folders.size() > 1) {
        start.tooMany = true;
        return start;
    }
    if (folders.isEmpty())
        return start;
    const QString &given = folders.first();
    // Only the text of the path is worked on, so the folder need not exist: "../b" from "/home/a"
    // becomes "/home/b". An empty argument ends up as the working folder itself.
    start.folder = QDir::isAbsolutePath(given)
                       ? given
                       : QDir::cleanPath(workingFolder + QLatin1Char('/') + given);
    return start;
}

QString tooManyFoldersMessage()
{
    return QStringLiteral(
        "Kirela: za dużo argumentów – podaj najwyżej jeden katalog z nagraniami (kirela --help) / "
        "too many arguments – give at most one folder of recordings (kirela --help)\n");
}

Request requestFor(const QStringList &arguments)
{
    // The first match wins, so "--version --help" prints the version. Only these exact spellings
    // count, and one is found even where it stands as another option's value.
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
        "        kirela [KATALOG]\n"
        "Kirela – pomoc w nauce czytania sylab. Głos, wielkość liter, czcionkę, kolor i katalog\n"
        "z nagraniami wybiera się w oknie „Ustawienia”, a zestawy sylab także w menu „Zestawy”.\n"
        "Domyślny katalog to Zasoby/Zasoby_1 w katalogu bieżącym, a gdy go nie ma,\n"
        "nagrania dołączone do programu.\n"
        "  KATALOG    program zaczyna od tego katalogu z nagraniami zamiast domyślnego\n"
        "             (ścieżka względna liczy się od katalogu bieżącego), np.\n"
        "             kirela /usr/share/kirela/Zasoby/05_ba-be-bi\n"
        "  --help     wypisuje ten opis i kończy\n"
        "  --version  wypisuje numer wersji i kończy\n"
        "\n"
        "Usage: kirela [--help | --version]\n"
        "       kirela [FOLDER]\n"
        "Kirela – a teaching aid for reading Polish syllables. Voice, letter size, font, colour and\n"
        "the folder of recordings are chosen in the \"Ustawienia\" window, sets also in the\n"
        "\"Zestawy\" menu. The default folder is Zasoby/Zasoby_1 in the current folder, or, when\n"
        "there is none, the recordings that come with the program.\n"
        "  FOLDER     start with this folder of recordings instead of the default one\n"
        "             (a relative path counts from the current folder), e.g.\n"
        "             kirela /usr/share/kirela/Zasoby/05_ba-be-bi\n"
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
    // Stops one short of the end, so an option with no value after it is ignored. When one is
    // repeated, the last value stays, and "-display" replaces what DISPLAY gave.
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
        // Keeps what stands before the first ':', so "xcb:a;wayland" gives "xcb" and "wayland".
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    // A variable set to an empty string counts as unset.
    const bool x11 = !env.display.isEmpty();
    const bool wayland = !env.waylandDisplay.isEmpty();
    if (names.isEmpty())
        return x11 || wayland;
    // One usable entry is enough: "wayland;xcb" with only DISPLAY set fails on the first name and
    // passes on the second.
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
