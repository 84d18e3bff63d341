// Starts the program as the real binary does, but every message window is
// answered at once and printed on standard output as one line:
//   MESSAGE <icon> <title> | <text with line breaks as \n>
// After the windows are created it prints "WINDOWS CREATED" and, once the
// main window is shown, "MAIN SHOWN"; then it leaves the event loop with
// status 3, so that a test can tell a start that went on from one that ended.
// With KIRELA_CHILD_SHOW_TILES set, it prints after "MAIN SHOWN" the folder
// text as "FOLDER <text>" and the tile captions as "TILES a|b|...".
// Given one argument, it first opens the settings dialog from the menu,
// prints "DIALOG OPEN", sets the dialog's folder text to the argument,
// prints "FOLDER SET", closes the dialog and prints "DIALOG CLOSED".
// With KIRELA_CHILD_RECORDER set, it opens the recorder from the menu
// instead of leaving, prints "RECORDER OPEN" and waits; set to "synth", it
// first types "ma" into the first row and presses "Głos syntetyczny".
// With KIRELA_CHILD_SAVE set to a set's name, it opens the recorder, records
// each syllable of KIRELA_CHILD_ROWS (comma-separated) from SDL's input,
// types the name, prints "READY" and waits for a line on standard input;
// then it prints "PRESSED" with whether the set's folder is there then
// ("taken" or "free"), presses "Zapisz" and prints, once the window has settled,
// "SAVED" (the window closed with the set written) or "NOT SAVED <state>".
// Every question is printed as "QUESTION <text>" and answered by
// KIRELA_CHILD_ANSWER ("yes" or "no").
// Given "--kirela" first, the arguments after it are the program's own
// command line, taken as the real binary takes it (a second folder prints
// its line on standard error and ends with status 2).

#include "app/command_line.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "platform/messages.h"
#include "recorder/set_files.h"
#include "recorder/set_rules.h"
#include "recorder/u_nagrywanie.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Runs `then` once the recorder has nothing running.
void whenSettled(const std::function<void()> &then)
{
    if (FNagrywanie->busy())
        QTimer::singleShot(5, [then] { whenSettled(then); });
    else
        then();
}

void recordRow(const QStringList &syllables, int row)
{
    if (row == syllables.size()) {
        FNagrywanie->ENazwa->setText(qEnvironmentVariable("KIRELA_CHILD_SAVE"));
        std::printf("READY\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return;
        const QString name = qEnvironmentVariable("KIRELA_CHILD_SAVE");
        std::printf("PRESSED %s\n", recorder::pathTaken(recorder::setFolder(name)) ? "taken" : "free");
        std::fflush(stdout);
        FNagrywanie->BZapisz->click();
        // A question answered "Anuluj" leaves the window open: closed
        // here without asking more, as nothing more will come.
        whenSettled([] {
            if (FNagrywanie->isVisible())
                FNagrywanie->done(QDialog::Rejected);
        });
        return;
    }
    FNagrywanie->rows[size_t(row)].edit->setText(syllables[row]);
    FNagrywanie->rows[size_t(row)].record->click();
    whenSettled([syllables, row] { recordRow(syllables, row + 1); });
}

void saveFromRecorder()
{
    recordRow(qEnvironmentVariable("KIRELA_CHILD_ROWS").split(QLatin1Char(','), Qt::SkipEmptyParts), 0);
}

} // namespace

int main(int argc, char **argv)
{
    cli::Start start;
    if (argc > 1 && QByteArray(argv[1]) == "--kirela") {
        const QStringList arguments = cli::argumentsFromBytes(argc - 1, argv + 1);
        start = cli::startFor(arguments, QDir::currentPath());
        if (start.tooMany) {
            std::fputs(cli::tooManyFoldersMessage().toUtf8().constData(), stderr);
            return 2;
        }
        argc = 1;
    }
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    platform::setMessageHook([](const platform::Message &m) {
        QString text = m.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        const char *icon = m.icon == platform::MessageIcon::Error ? "error" : "warning";
        std::printf("MESSAGE %s %s | %s\n", icon, m.title.toUtf8().constData(),
                    text.toUtf8().constData());
        std::fflush(stdout);
    });
    createWindows(start.folder);
    std::printf("WINDOWS CREATED\n");
    showMainWindow();
    std::printf("MAIN SHOWN\n");
    if (qEnvironmentVariableIsSet("KIRELA_CHILD_SHOW_TILES")) {
        std::printf("FOLDER %s\n", FParametry->DEKatalog->text().toUtf8().constData());
        std::printf("TILES %s\n", testsupport::tileCaptions().join(QLatin1Char('|')).toUtf8().constData());
    }
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("KIRELA_CHILD_SAVE")) {
        platform::setQuestionHook([](const platform::Question &q) {
            std::printf("QUESTION %s\n", q.text.toUtf8().constData());
            std::fflush(stdout);
            return qEnvironmentVariable("KIRELA_CHILD_ANSWER") == QLatin1String("yes");
        });
        QTimer::singleShot(0, [] {
            QTimer::singleShot(0, [] { saveFromRecorder(); });
            FOperacje->NagrajZestaw->trigger();
            std::printf(FNagrywanie->savedFolder().isEmpty() ? "NOT SAVED %s\n" : "SAVED\n",
                        FNagrywanie->LStan->text().toUtf8().constData());
            std::fflush(stdout);
            QCoreApplication::exit(3);
        });
    } else if (qEnvironmentVariableIsSet("KIRELA_CHILD_RECORDER")) {
        QTimer::singleShot(0, [] {
            QTimer::singleShot(0, [] {
                if (qEnvironmentVariable("KIRELA_CHILD_RECORDER") == QLatin1String("synth") && FNagrywanie) {
                    FNagrywanie->rows[0].edit->setText(QStringLiteral("ma"));
                    FNagrywanie->BSyntetyczny->click();
                }
                std::printf("RECORDER OPEN\n");
                std::fflush(stdout);
            });
            FOperacje->NagrajZestaw->trigger();
        });
    } else if (argc > 1) {
        const QString folderText = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(0, [folderText] {
            QTimer::singleShot(0, [folderText] {
                std::printf(FParametry->isVisible() ? "DIALOG OPEN\n" : "DIALOG NOT OPEN\n");
                std::fflush(stdout);
                FParametry->DEKatalog->setText(folderText);
                std::printf("FOLDER SET\n");
                std::fflush(stdout);
                FParametry->done(0);
            });
            FOperacje->ParametryClick();
            std::printf("DIALOG CLOSED\n");
            std::fflush(stdout);
            QCoreApplication::exit(3);
        });
    } else {
        QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    }
    const int status = app->exec();
    destroyWindows();
    return status;
}
