/*
 * Reads the program's arguments into plain values and builds the texts that answer them, leaving
 * printing and exiting to the caller. argumentsFromBytes() makes the list, and the other readers
 * each go through it on their own, so they share no state and need no order among themselves.
 * Relative paths are resolved against a working folder passed in. Bad input comes back either as a
 * flag in the result or as a ready message, which is empty when there is nothing to report.
 */
#include "app/command_line.h"

#include "materials/record_store.h"

#include "app/version.h"
#include "folder/system_path.h"

#include <QDir>
#include <QtGlobal>
#include <cmath>

namespace cli {

namespace {

// Qt takes its own options with one dash or two.
bool isOption(const QString &argument, const char *name)
{
    // One dash of two is cut off, so "--platform" and "-platform" both compare equal to
    // "-platform". A value joined on, as in "--platform=xcb", does not match.
    QString a = argument;
    if (a.startsWith(QLatin1String("--")))
        a.remove(0, 1);
    return a == QLatin1Char('-') + QLatin1String(name);
}

// Qt's own options that take the next argument as their value.
bool takesValue(const QString &argument)
{
    // "child" is this program's own option, listed so that the name after it is not taken for a
    // folder of recordings. Any new option with a separate value needs an entry here for the same
    // reason.
    static const char *const withValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowtitle", "qwindowicon", "geometry", "title", "icon", "display", "name",
        "style", "stylesheet", "session", "child"};
    for (const char *name : withValue)
        if (isOption(argument, name))
            return true;
    return false;
}

} // namespace

QStringList argumentsFromBytes(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 to leave out the program's own name, so the first entry of the list is the first
    // real argument.
    for (int i = 1; i < argc; ++i)
        arguments << folder::pathFromBytes(QByteArray(argv[i]));
    return arguments;
}

// Gathers the arguments that are neither options nor values of options: "-style fusion Sylaby"
// gives just "Sylaby". The files of a job are gathered too, since takesValue() does not list the
// job options; jobFor() is what tells them apart.
QStringList folderArguments(const QStringList &arguments)
{
    QStringList folders;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A lone "-" counts as an option as well. When an option that takes a value comes last,
        // the extra step merely ends the loop.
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
    // With two folders or more neither is chosen: only the flag is set and the folder is left as
    // it was constructed.
    if (folders.size() > 1) {
        start.tooMany = true;
        return start;
    }
    if (folders.isEmpty())
        return start;
    const QString &given = folders.first();
    // An absolute path is kept as typed. A relative one is joined to the working folder and
    // tidied: "../c" from "/a/b" becomes "/a/c".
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

namespace {

// The same rule as in startFor(), used for a job's file and for its folder.
QString absoluteFrom(const QString &given, const QString &workingFolder)
{
    return QDir::isAbsolutePath(given) ? given
                                       : QDir::cleanPath(workingFolder + QLatin1Char('/') + given);
}

} // namespace

// Finds the first job option and checks how many plain arguments follow it. Without such an option
// the job comes back as constructed.
Job jobFor(const QStringList &arguments, const QString &workingFolder)
{
    Job job;
    qsizetype at = -1;
    // Stops at the first job option found, so with two of them the earlier one decides the kind
    // and the later one just ends its arguments.
    for (qsizetype i = 0; i < arguments.size() && at < 0; ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--print-cards"))
            job.kind = Job::Kind::PrintCards;
        else if (a == QLatin1String("--export"))
            job.kind = Job::Kind::Export;
        else if (a == QLatin1String("--import"))
            job.kind = Job::Kind::Import;
        else
            continue;
        // Reached only after a match, since the last branch above continues with the next
        // argument.
        at = i;
    }
    if (at < 0)
        return job;
    // What follows the option: its file, then a folder where one is taken.
    QStringList rest;
    // Any argument with a leading dash ends the list, so "--export a.kirela Sylaby --kiosk" leaves
    // two entries. It also means that a file name beginning with a dash has to be written with a
    // path, such as "./-a.pdf".
    for (qsizetype i = at + 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-')))
            break;
        rest << arguments[i];
    }
    // Allowed counts: one or two for the cards, exactly two for an export, none or one for an
    // import.
    const qsizetype least = job.kind == Job::Kind::Export ? 2 : job.kind == Job::Kind::Import ? 0 : 1;
    const qsizetype most = job.kind == Job::Kind::Import ? 1 : 2;
    // The kind stays set beside the flag, so a caller has to look at the flag before it uses the
    // file or the folder.
    if (rest.size() < least || rest.size() > most) {
        job.wrong = true;
        return job;
    }
    // An import without a file is not marked wrong; it leaves the file as constructed, and the
    // caller has to expect that.
    if (!rest.isEmpty())
        job.file = absoluteFrom(rest[0], workingFolder);
    if (rest.size() > 1)
        job.folder = absoluteFrom(rest[1], workingFolder);
    return job;
}

QString jobUsageMessage()
{
    return QStringLiteral(
        "Kirela: użycie: kirela --print-cards PLIK.pdf [KATALOG] | --export PLIK.kirela KATALOG | "
        "--import PLIK.kirela (kirela --help)\n");
}

QString childFor(const QStringList &arguments)
{
    // The bound leaves out a "--child" in the last place, which has no name after it and gives a
    // null string, the same as no option at all. The first of several wins, as it does in
    // childError().
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--child"))
            return arguments[i + 1];
    return QString();
}

QString childError(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--child"));
    if (at < 0)
        return QString();
    // A missing name is checked as an empty one, so the same rules word the message for both.
    const QString problem = at + 1 < arguments.size() ? record::childNameProblem(arguments[at + 1])
                                                      : record::childNameProblem(QString());
    if (problem.isEmpty())
        return QString();
    return QStringLiteral("Kirela: --child – ") + problem + QStringLiteral(" (kirela --help)\n");
}

// The first of the two options wins, wherever it stands: "--version --help" asks for the version.
// The values of other options are looked at too.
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

// The ranges and defaults are written out by hand in both languages. When the limits used by
// adjustmentsFor() change, these texts and its error messages have to change with them.
QString helpText()
{
    return QStringLiteral(
        "Użycie: kirela [--help | --version]\n"
        "        kirela [OPCJE] [KATALOG]\n"
        "        kirela --print-cards PLIK.pdf [KATALOG] | --export PLIK.kirela KATALOG\n"
        "        kirela --import PLIK.kirela | --child IMIĘ\n"
        "Kirela – pomoc w nauce czytania sylab. Głos, wielkość liter, czcionkę, kolor i katalog\n"
        "z nagraniami wybiera się w oknie „Ustawienia”, a zestawy sylab także w menu „Zestawy”.\n"
        "Domyślny katalog to Zasoby/Zasoby_1 w katalogu bieżącym, a gdy go nie ma,\n"
        "nagrania dołączone do programu.\n"
        "  KATALOG    program zaczyna od tego katalogu z nagraniami zamiast domyślnego\n"
        "             (ścieżka względna liczy się od katalogu bieżącego), np.\n"
        "             kirela /usr/share/kirela/Zasoby/05_ba-be-bi\n"
        "  --switch=1 jeden przełącznik: podświetlenie samo przechodzi po rzędach, potem\n"
        "             po kafelkach wybranego rzędu; naciśnięcie (Spacja albo Enter) wybiera\n"
        "  --switch=2 dwa przełączniki: Spacja przesuwa podświetlenie, Enter wybiera\n"
        "  --scan=S   jeden krok podświetlenia trwa S sekund (0,5–5, domyślnie 1,5)\n"
        "  --kiosk    tryb dziecka: cały ekran, bez menu; Alt+F4, Escape i F11 nie działają;\n"
        "             wpisanie słowa kirela na planszy kończy tryb\n"
        "  --delay=S  nagranie zaczyna się S sekund po naciśnięciu (0,5–5, domyślnie 1)\n"
        "  --lock=S   po naciśnięciu sylaba jest zablokowana przez S sekund (1–10,\n"
        "             domyślnie 2,8); sekundy można pisać z kropką albo z przecinkiem, np.\n"
        "             kirela --switch=1 --scan=2 --kiosk /usr/share/kirela/Zasoby/05_ba-be-bi\n"
        "             Nic nie jest zapisywane; w czasie pracy te wartości zmienia okno\n"
        "             „Ćwiczenie” → „Dostosowanie…”.\n"
        "  --help     wypisuje ten opis i kończy\n"
        "  --version  wypisuje numer wersji i kończy\n"
        "  --print-cards PLIK.pdf [KATALOG]\n"
        "             zapisuje karty, loteryjki i karty do losowania zestawu (domyślnego\n"
        "             albo z KATALOGU) do pliku PDF i kończy; nie potrzebuje ekranu\n"
        "  --export PLIK.kirela KATALOG\n"
        "             zapisuje zestaw z KATALOGU w jednym pliku i kończy\n"
        "  --import PLIK.kirela\n"
        "             dodaje zestaw z pliku do „Moje zestawy” i zaczyna od niego\n"
        "  --child IMIĘ\n"
        "             zapisuje ćwiczenia w dzienniku tego dziecka (domyślnie: bez zapisu)\n"
        "\n"
        "Usage: kirela [--help | --version]\n"
        "       kirela [OPTIONS] [FOLDER]\n"
        "       kirela --print-cards FILE.pdf [FOLDER] | --export FILE.kirela FOLDER\n"
        "       kirela --import FILE.kirela | --child NAME\n"
        "Kirela – a teaching aid for reading Polish syllables. Voice, letter size, font, colour and\n"
        "the folder of recordings are chosen in the \"Ustawienia\" window, sets also in the\n"
        "\"Zestawy\" menu. The default folder is Zasoby/Zasoby_1 in the current folder, or, when\n"
        "there is none, the recordings that come with the program.\n"
        "  FOLDER     start with this folder of recordings instead of the default one\n"
        "             (a relative path counts from the current folder), e.g.\n"
        "             kirela /usr/share/kirela/Zasoby/05_ba-be-bi\n"
        "  --switch=1 one switch: the highlight moves by itself over the rows, then over the\n"
        "             tiles of the chosen row; a press (Space or Enter) chooses\n"
        "  --switch=2 two switches: Space moves the highlight, Enter chooses\n"
        "  --scan=S   each step of the highlight lasts S seconds (0.5-5, default 1.5)\n"
        "  --kiosk    child lock: the whole screen, no menu; Alt+F4, Escape and F11 do\n"
        "             nothing; typing the word kirela on the board ends it\n"
        "  --delay=S  the recording starts S seconds after a press (0.5-5, default 1)\n"
        "  --lock=S   after a press the syllable stays locked for S seconds (1-10,\n"
        "             default 2.8); seconds take a full stop or a comma. Nothing is\n"
        "             stored; \"Ćwiczenie\" -> \"Dostosowanie…\" changes them during a run\n"
        "  --help     print this text and exit\n"
        "  --version  print the version number and exit\n"
        "  --print-cards FILE.pdf [FOLDER]\n"
        "             write the cards, bingo boards and calling cards of the set (the default\n"
        "             one or FOLDER) into a PDF file and exit; needs no display\n"
        "  --export FILE.kirela FOLDER\n"
        "             write the set in FOLDER into one file and exit\n"
        "  --import FILE.kirela\n"
        "             add the set in the file to \"Moje zestawy\" and start with it\n"
        "  --child NAME\n"
        "             keep the record of this child's practice (default: no record)\n");
}

QString versionText()
{
    return QStringLiteral("Kirela ") + app::versionNumber()
           + QStringLiteral("\nLicencja / Licence: GPL-3.0-or-later\n");
}

platform::DisplayEnvironment displayEnvironment(const QStringList &arguments)
{
    platform::DisplayEnvironment env;
    env.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    env.display = qEnvironmentVariable("DISPLAY");
    env.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    // The arguments are read after the environment, so with DISPLAY set to ":0", "-display :1"
    // leaves ":1". The platform argument is kept apart from QT_QPA_PLATFORM and replaces nothing.
    // When an option is repeated, the last one counts.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (isOption(arguments[i], "platform"))
            env.platformArgument = arguments[i + 1];
        else if (isOption(arguments[i], "display"))
            env.display = arguments[i + 1];
    }
    return env;
}

QString noDisplayMessage()
{
    return QStringLiteral(
        "Kirela: brak ekranu graficznego (DISPLAY ani WAYLAND_DISPLAY nie są ustawione); uruchom program z sesji pulpitu.\n"
        "Kirela: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session.\n");
}

namespace {

// "1.5" and "1,5" are the same number of seconds; the result in whole
// milliseconds, or -1 when the text is no number.
int millisecondsOf(QString seconds)
{
    // "2,8" becomes "2.8" and then 2800. A text with two separators, such as "1,000.5", turns into
    // "1.000.5", which is no number, and gives -1.
    seconds.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1e6)
        return -1;
    // Rounded and not cut off, so that a product lying a hair under a whole number still gives
    // that number.
    return int(std::lround(value * 1000));
}

QString optionError(const QString &argument, const char *polish, const char *english)
{
    return QStringLiteral("Kirela: ") + argument + QStringLiteral(" – ") + QString::fromUtf8(polish)
           + QStringLiteral(" (kirela --help) / ") + QString::fromUtf8(english) + QLatin1Char('\n');
}

// A time option: its value when it lies in [min, max], else the error.
bool timeOption(const QString &argument, qsizetype nameLength, int min, int max, int &ms)
{
    // nameLength is the length of the name without the equals sign: for "--scan=2" it is 6, and
    // the character at 6 must be "=". A bare "--scan" has nothing there and fails.
    if (argument.size() <= nameLength || argument[nameLength] != QLatin1Char('='))
        return false;
    const int value = millisecondsOf(argument.mid(nameLength + 1));
    // Both limits are allowed values. The -1 of an unreadable number fails here as well, being
    // below the lowest limit, so min must not be negative. On failure ms keeps what it had.
    if (value < min || value > max)
        return false;
    ms = value;
    return true;
}

} // namespace

// Goes through the arguments once and fills in the adjustments, starting from the defaults.
// Arguments it does not know are passed over without an error.
AdjustmentsFromCommandLine adjustmentsFor(const QStringList &arguments)
{
    AdjustmentsFromCommandLine result;
    BoardAdjustments &a = result.adjustments;
    // Matches the bare name or the name with "=", so "--lock" and "--lock=3" are both taken up,
    // while "--locked" is not mistaken for it.
    const auto named = [](const QString &argument, QLatin1String name) {
        return argument == name || argument.startsWith(name + QLatin1Char('='));
    };
    for (const QString &argument : arguments) {
        // The bare name gets in here too, so "--switch" and "--switch=3" end in the error and are
        // not silently ignored.
        if (named(argument, QLatin1String("--switch"))) {
            if (argument == QLatin1String("--switch=1"))
                a.switches = scan::Mode::OneSwitch;
            else if (argument == QLatin1String("--switch=2"))
                a.switches = scan::Mode::TwoSwitches;
            else
                result.error = optionError(argument,
                    "podaj --switch=1 (jeden przełącznik) albo --switch=2 (dwa przełączniki)",
                    "give --switch=1 (one switch) or --switch=2 (two switches)");
        } else if (named(argument, QLatin1String("--scan"))) {
            // The 6 is the length of "--scan" and has to follow the name if that changes; the same
            // goes for the 7 and the 6 of the two options below. A repeated option overwrites the
            // earlier value.
            if (!timeOption(argument, 6, scan::MinIntervalMs, scan::MaxIntervalMs, a.scanMs))
                result.error = optionError(argument,
                    "podaj czas kroku przeglądania w sekundach, od 0,5 do 5, np. --scan=1,5",
                    "give the scan step in seconds, 0.5 to 5, e.g. --scan=1.5");
        } else if (named(argument, QLatin1String("--delay"))) {
            if (!timeOption(argument, 7, BoardAdjustments::MinDelayMs, BoardAdjustments::MaxDelayMs, a.delayMs))
                result.error = optionError(argument,
                    "podaj opóźnienie dźwięku w sekundach, od 0,5 do 5, np. --delay=1",
                    "give the sound's delay in seconds, 0.5 to 5, e.g. --delay=1");
        } else if (named(argument, QLatin1String("--lock"))) {
            if (!timeOption(argument, 6, BoardAdjustments::MinLockMs, BoardAdjustments::MaxLockMs, a.lockMs))
                result.error = optionError(argument,
                    "podaj czas blokady po naciśnięciu w sekundach, od 1 do 10, np. --lock=2,8",
                    "give the lock after a press in seconds, 1 to 10, e.g. --lock=2.8");
        } else if (named(argument, QLatin1String("--kiosk"))) {
            // A value is refused even if it looks like a yes: "--kiosk=1" is an error.
            if (argument == QLatin1String("--kiosk"))
                a.kiosk = true;
            else
                result.error = optionError(argument, "podaj samo --kiosk, bez wartości",
                                           "give --kiosk alone, without a value");
        }
        // The first error ends the reading and puts all values back to their defaults, so that
        // "--kiosk --lock=abc" does not leave the child lock on beside an error message.
        if (!result.error.isEmpty()) {
            result.adjustments = BoardAdjustments();
            return result;
        }
    }
    return result;
}

} // namespace cli
