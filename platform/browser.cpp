/*
 * Works out which command opens a web address and starts programs detached, with a replaceable
 * hook for each of the two jobs. Both ways of finding a browser end in a BrowserCommand whose
 * parameters hold "%s" for the address, and an empty path means none was found. The hooks are
 * shared by the whole process: once set, they are asked before the real look-up or start.
 */
#include "platform/browser.h"

#include <QProcess>

namespace platform {

namespace {

TestHook<BrowserCommand()> lookupHook;
TestHook<bool(const QString &program, const QStringList &arguments, QString *error)> starterHook;

} // namespace

BrowserCommand findDefaultBrowser(const ExecutableFinder &find)
{
    const QString opener = find(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return {opener, QStringLiteral("%s")};

    static const char *const known[] = {
        "firefox", "chromium", "chromium-browser", "google-chrome", "epiphany-browser",
        "epiphany", "falkon", "konqueror", "opera", "seamonkey",
    };
    // The order decides: with both firefox and opera installed, the result is firefox's path.
    for (const char *name : known) {
        const QString path = find(QString::fromLatin1(name));
        if (!path.isEmpty())
            return {path, QStringLiteral("\"%s\"")};
    }
    return {};
}

BrowserCommand browserFromOpenCommand(const QString &command)
{
    const QString text = command.trimmed();
    BrowserCommand out;
    QString rest;
    if (text.startsWith(QLatin1Char('"'))) {
        // For "C:\B\b.exe" -url "%1" the second quote ends the path C:\B\b.exe and the rest is
        // -url "%1". Without a closing quote the command is rejected as empty.
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        if (end < 0)
            return {};
        out.path = text.mid(1, end - 1);
        rest = text.mid(end + 1);
    } else {
        // An unquoted program's path ends with its ".exe", spaces and all.
        qsizetype end = text.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
        // The 4 is the length of ".exe", so C:\My App\b.exe %1 is cut right after b.exe. Without
        // ".exe" the first space ends the path, and without a space the whole text is the path.
        end = end < 0 ? text.indexOf(QLatin1Char(' ')) : end + 4;
        if (end < 0)
            end = text.size();
        out.path = text.left(end);
        rest = text.mid(end);
    }
    rest = rest.trimmed();
    if (out.path.isEmpty())
        return {};
    // The address stands where the command has "%1" (or "%L"); a command
    // that names no place for it gets it at its end.
    if (rest.contains(QLatin1String("%1")))
        rest.replace(QLatin1String("%1"), QLatin1String("%s"));
    else if (rest.contains(QLatin1String("%L"), Qt::CaseInsensitive))
        rest.replace(QLatin1String("%L"), QLatin1String("%s"), Qt::CaseInsensitive);
    else
        rest = rest.isEmpty() ? QStringLiteral("%s") : rest + QStringLiteral(" %s");
    out.params = rest;
    return out;
}

bool browserLookupReplaced(BrowserCommand *command)
{
    // Without a hook *command is left as it was, so the caller must go by the returned value.
    if (!lookupHook)
        return false;
    *command = lookupHook();
    return true;
}

void setBrowserLookup(BrowserLookup lookup)
{
    lookupHook.set(std::move(lookup));
}

bool startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    if (starterHook)
        return starterHook(program, arguments, error);
    // startDetached leaves the child running when this object goes away.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The child reads from the null device, so it never waits for input on the program's own
    // terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    // The reason is optional: a null `error` only drops the text, and the result is still false.
    if (error)
        *error = process.errorString();
    return false;
}

void setProcessStarter(ProcessStarter starter)
{
    starterHook.set(std::move(starter));
}

} // namespace platform
