#include "materials/jobs.h"

#include "app/default_folder.h"
#include "materials/card_pdf.h"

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

} // namespace jobs
