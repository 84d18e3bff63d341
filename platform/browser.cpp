/*
 * Chooses the program that opens an address and starts processes that outlive this one.
 * defaultBrowser and startDetached each ask their hook first and turn to the search path or
 * QProcess only when none is installed. findDefaultBrowser sees the system only through the finder
 * it is given, so its order of choice can be tried with made-up programs.
 */
#include "platform/browser.h"

#include <QProcess>
#include <QStandardPaths>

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

    // The order is the preference: with both firefox and chromium present, firefox is returned.
    static const char *const known[] = {
        "firefox", "chromium", "chromium-browser", "google-chrome", "epiphany-browser",
        "epiphany", "falkon", "konqueror", "opera", "seamonkey",
    };
    for (const char *name : known) {
        const QString path = find(QString::fromLatin1(name));
        if (!path.isEmpty())
            return {path, QStringLiteral("\"%s\"")};
    }
    return {};
}

BrowserCommand defaultBrowser()
{
    if (lookupHook)
        return lookupHook();
    return findDefaultBrowser(
        [](const QString &name) { return QStandardPaths::findExecutable(name); });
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
    // On the null device the child reads end of file at once instead of sharing this process's
    // input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    // `error` may be null; after a successful start it is left untouched.
    if (error)
        *error = process.errorString();
    return false;
}

void setProcessStarter(ProcessStarter starter)
{
    starterHook.set(std::move(starter));
}

} // namespace platform
