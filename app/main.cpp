#include "app/command_line.h"
#include "app/startup.h"
#include "materials/jobs.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    const QStringList arguments = cli::argumentsFromBytes(argc, argv);

    // Both texts need no display and change nothing else.
    switch (cli::requestFor(arguments)) {
    case cli::Request::Help:
        std::fputs(cli::helpText().toUtf8().constData(), stdout);
        return 0;
    case cli::Request::Version:
        std::fputs(cli::versionText().toUtf8().constData(), stdout);
        return 0;
    case cli::Request::Run:
        break;
    }

    // A wrong value of an option, and a second folder, are mistakes in the
    // command: said before anything else.
    const cli::AdjustmentsFromCommandLine fit = cli::adjustmentsFor(arguments);
    if (!fit.error.isEmpty()) {
        std::fputs(fit.error.toUtf8().constData(), stderr);
        return 2;
    }

    if (const QString wrongChild = cli::childError(arguments); !wrongChild.isEmpty()) {
        std::fputs(wrongChild.toUtf8().constData(), stderr);
        return 2;
    }

    // Jobs that need no board.
    const cli::Job job = cli::jobFor(arguments, QDir::currentPath());
    if (job.wrong) {
        std::fputs(cli::jobUsageMessage().toUtf8().constData(), stderr);
        return 2;
    }
    if (job.kind == cli::Job::Kind::PrintCards)
        return jobs::printCards(job, argc, argv);
    if (job.kind == cli::Job::Kind::Export)
        return jobs::exportSet(job);

    const cli::Start start = cli::startFor(arguments, QDir::currentPath());
    if (start.tooMany) {
        std::fputs(cli::tooManyFoldersMessage().toUtf8().constData(), stderr);
        return 2;
    }

    // Qt would abort when it cannot connect; say why before it tries.
    if (!platform::displayReachable(cli::displayEnvironment(arguments))) {
        std::fputs(cli::noDisplayMessage().toUtf8().constData(), stderr);
        return 1;
    }

    // A set's file given to open is added to the user's sets first, and
    // the program starts with it.
    QString folder = start.folder;
    if (job.kind == cli::Job::Kind::Import && !job.file.isEmpty()) {
        QString error;
        if (!jobs::importSet(job, &folder, &error))
            return jobs::importFailed(error, true, argc, argv);
    }

    // The desktop entry and the software-centre data carry this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(KIRELA_APP_ID));
    return runKirela(argc, argv, folder, fit.adjustments);
}
