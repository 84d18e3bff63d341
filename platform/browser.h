#pragma once
// The user's default web browser and the start of a process that runs on its
// own. Tests may put their own look-up and starter in place of the real ones.

#include "platform/test_hook.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// A browser program and its parameter template, in which "%s" stands for
// the address to open. An empty path means no browser was found.
struct BrowserCommand {
    QString path;
    QString params;
};

// Finds a program on the search path by name; returns its full path, or an
// empty text when there is none.
using ExecutableFinder = std::function<QString(const QString &name)>;

// The desktop's standard opener (template "%s"); failing that, the first
// known browser found, with the address between double quotes; failing
// that, an empty path.
BrowserCommand findDefaultBrowser(const ExecutableFinder &find);

// The browser a Windows "open" command names (as the registry holds it, e.g.
// "C:\Program Files\Browser\browser.exe" -url "%1"): the program's path,
// and its parameters with "%s" where the command has "%1". Empty when the
// command names no program.
BrowserCommand browserFromOpenCommand(const QString &command);

// The look-up used by the program: the installed one; otherwise on POSIX
// systems findDefaultBrowser over the search path, on Windows the program
// the registry names for web addresses (browserFromOpenCommand), or the
// system's URL handler. One file per system: browser_unix.cpp and
// browser_windows.cpp.
BrowserCommand defaultBrowser();
using BrowserLookup = TestHook<BrowserCommand()>::Function;
void setBrowserLookup(BrowserLookup lookup);
// While a look-up is installed: true, with its answer in *command.
bool browserLookupReplaced(BrowserCommand *command);

// Starts `program` with `arguments` (no shell, no expansion) and returns at
// once; the process keeps running on its own. On failure returns false and
// puts the platform's reason into *error.
bool startDetached(const QString &program, const QStringList &arguments, QString *error);
using ProcessStarter =
    TestHook<bool(const QString &program, const QStringList &arguments, QString *error)>::Function;
// While a starter is installed, startDetached calls it instead.
void setProcessStarter(ProcessStarter starter);

} // namespace platform
