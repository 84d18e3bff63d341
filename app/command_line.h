#pragma once
// What the program does with its command line before any window exists:
// "--help" and "--version" print a text and end; one argument that is not
// an option names the folder to start with, and a second one ends the
// program; other options are left to Qt. And whether a graphical display
// can be reached at all, so that a start without one ends with a clear
// message instead of an abort.

#include "board/adjustments.h"

#include "platform/display.h"

#include <QString>
#include <QStringList>

namespace cli {

enum class Request { Run, Help, Version };

// The arguments (without the program name) as texts, each taken as the
// bytes it is: a folder whose name is not UTF-8 is still the same folder
// (folder::pathFromBytes).
QStringList argumentsFromBytes(int argc, char **argv);

// The first of "--help" and "--version" among the arguments (without the
// program name); Run when neither is there.
Request requestFor(const QStringList &arguments);

// The texts printed for "--help" and "--version", in Polish and English.
QString helpText();
QString versionText();

// The arguments that name folders: those that do not start with '-' and
// are not the value of one of Qt's own options ("-platform offscreen",
// "-style fusion", ...), in their order.
QStringList folderArguments(const QStringList &arguments);

// What a start asks for beyond the defaults.
struct Start {
    // More than one folder was given: the program ends with
    // tooManyFoldersMessage() and status 2 before anything else.
    bool tooMany = false;
    // The folder to start with, empty for the default. A relative folder
    // is taken from `workingFolder` and made absolute (and tidied); an
    // absolute one is kept as written.
    QString folder;
};
Start startFor(const QStringList &arguments, const QString &workingFolder);

// The one line printed on standard error for a second folder.
QString tooManyFoldersMessage();

// A job done from the command line with no board: "--print-cards FILE.pdf
// [FOLDER]" and "--export FILE.kirela FOLDER" end once the file is written;
// "--import FILE.kirela" adds the set to the user's sets and starts the
// program on it ("--import" with no file, as a menu entry may start it,
// starts the program as usual).
struct Job {
    enum class Kind { None, PrintCards, Export, Import };
    Kind kind = Kind::None;
    QString file;   // made absolute like a folder
    QString folder; // empty for the default folder
    // The option lacks what it needs, or more follows it: the program ends
    // with jobUsageMessage() and status 2.
    bool wrong = false;
};
Job jobFor(const QStringList &arguments, const QString &workingFolder);
QString jobUsageMessage();

// The child named by "--child NAME", empty when not given.
QString childFor(const QStringList &arguments);
// The line printed on standard error when "--child" has no value, or a
// name the record would not take; empty when it is fine or not given.
QString childError(const QStringList &arguments);

// The display the program would use, from its command line and its
// environment (see platform/display.h).
platform::DisplayEnvironment displayEnvironment(const QStringList &arguments);

// The two lines printed on standard error when there is no display.
QString noDisplayMessage();

// The options that fit the board to a child (board/adjustments.h):
// "--switch=1|2", "--scan=SECONDS", "--kiosk", "--delay=SECONDS" and
// "--lock=SECONDS", seconds written with a full stop or a comma. The last of
// a repeated option counts.
struct AdjustmentsFromCommandLine {
    BoardAdjustments adjustments;
    // Empty, or the line printed on standard error for a wrong value (the
    // program then ends with status 2).
    QString error;
};
AdjustmentsFromCommandLine adjustmentsFor(const QStringList &arguments);

} // namespace cli
