/*
 * Runs the command line's jobs by handing them to the card and set-file functions and turning
 * their results into exit statuses and messages. Import alone is split in two: importSet reports
 * through its pointers, and importFailed shows the error it gave.
 */
#include "materials/jobs.h"

#include "app/default_folder.h"
#include "app/startup.h"
#include "folder/sets.h"
#include "materials/card_pdf.h"
#include "materials/set_file.h"
#include "platform/messages.h"

#include <QApplication>

#include <QGuiApplication>
#include <cstdio>

namespace jobs {

namespace {

int failed(const QString &why)
{
    std::fputs((QStringLiteral("Kirela: ") + why + QLatin1Char('\n')).toUtf8().constData(), stderr);
    return 1;
}

} // namespace

int printCards(const cli::Job &job, int argc, char **argv)
{
    // The PDF writer needs fonts, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform from QT_QPA_PLATFORM, so the variable has to be set
    // before it. It also keeps a reference to argc, which as a parameter outlives app.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kirela"));
    const QString folder = job.folder.isEmpty() ? app::defaultRecordingsFolder() : job.folder;
    QString problem;
    const QStringList syllables = cards::folderSyllables(folder, &problem);
    if (syllables.isEmpty())
        return failed(problem);
    if (!cards::writeCardsPdf(job.file, syllables, QStringLiteral("Arial"), cards::systemRandom(),
                              &problem))
        return failed(problem);
    return 0;
}

int exportSet(const cli::Job &job)
{
    QString problem;
    if (!setfile::exportSet(job.folder, job.file, &problem))
        return failed(problem);
    return 0;
}

// Writes just one of folder and error; neither pointer is tested, so both must be valid.
bool importSet(const cli::Job &job, QString *folder, QString *error)
{
    const setfile::Imported imported = setfile::importSet(job.file, folder::userSetsFolder());
    if (!imported.ok) {
        *error = imported.error;
        return false;
    }
    *folder = imported.folder;
    return true;
}

int importFailed(const QString &error, bool display, int argc, char **argv)
{
    failed(error);
    if (display) {
        // Held in a variable so that the application object lives until showMessage has returned.
        const std::unique_ptr<QApplication> app = startApplication(argc, argv);
        platform::showMessage(QStringLiteral("Kirela"), error, platform::MessageIcon::Error);
    }
    return 1;
}

} // namespace jobs
