// Runs the program on a folder a test has prepared, and reports on standard
// output what happens, one line each:
//   MESSAGE <title> | <text with line breaks as \n>   a message window
//   BOARD <n>                  the board is shown with n captioned tiles
//   PLAYED <tile>              the device began to deliver the tile's sound
//   ALERT                      the alert sounded instead
//   PEAK <kB>                  the highest resident memory of the run
// Usage: kirela_hostilechild WORKING_FOLDER [remove|replace|remove-folder|commands]
// The working folder holds Zasoby/Zasoby_1, the default folder. Every
// captioned tile is pressed in turn, its sound delay ended by hand and its
// sound waited for on the real output (SDL's dummy driver in the tests);
// then the presentation returns to the board. "remove" and "replace" change
// the recording between the press and the playback; "remove-folder"
// removes the whole folder once the board is shown. The program's own
// start-up ends the process with status 0 after a bad name; a run that gets
// to the end returns 3.
// "commands" (Linux: standard input is watched as a descriptor) presses
// nothing by itself: it reads one command a line from standard input and answers each with "DONE <command>" once carried out,
// while PLAYED and ALERT lines come as they happen:
//   press   back to the board if need be, a press on the first captioned
//           tile, its sound delay ended by hand
//   quit    the windows closed, the device with them; the run ends with 3

#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/messages.h"
#include "platform/sound.h"
#include "support/fixture.h"
#include "support/process_memory.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

class ReportingOutput : public platform::SdlSoundOutput {
public:
    void alert() override
    {
        std::printf("ALERT\n");
        std::fflush(stdout);
        SdlSoundOutput::alert();
    }
};

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The "commands" run: presses as a test asks for them, the sound and the
// alerts reported as the output sees them.
int runCommands(ReportingOutput &output, CaptionPanel *tile)
{
    auto lastOnset = output.lastOnset();
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto onset = output.lastOnset();
        if (onset && onset != lastOnset)
            say(QStringLiteral("PLAYED ") + tile->caption());
        lastOnset = onset;
    });
    watch.start();
    bool presenting = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            QCoreApplication::exit(3);
            return;
        }
        for (const QByteArray &command : QByteArray(buffer, int(n)).split('\n')) {
            if (command == "press") {
                if (presenting) {
                    FOperacje->board()->Timer1Timer();
                    FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
                }
                FOperacje->board()->P1MouseDown(tile, Qt::LeftButton);
                FOperacje->board()->TimerOpozniaczTimer();
                presenting = true;
            } else if (command == "quit") {
                input.setEnabled(false);
                destroyWindows();
                output.close();
                QCoreApplication::exit(3);
            } else {
                continue;
            }
            say(QStringLiteral("DONE ") + QString::fromLatin1(command));
        }
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    const QString action = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    platform::setMessageHook([](const platform::Message &m) {
        QString text = m.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        say(QStringLiteral("MESSAGE ") + m.title + QStringLiteral(" | ") + text);
    });
    ReportingOutput output;
    platform::setSoundOutput(&output);

    QDir::setCurrent(QFile::decodeName(argv[1]));
    createWindows();
    showMainWindow();
    QCoreApplication::processEvents();

    QList<CaptionPanel *> captioned;
    for (CaptionPanel *tile : FOperacje->tiles()) {
        if (!tile->caption().isEmpty())
            captioned << tile;
    }
    say(QStringLiteral("BOARD ") + QString::number(captioned.size()));
    if (action == QLatin1String("commands")) {
        if (captioned.isEmpty())
            return 2;
        const int status = runCommands(output, captioned.first());
        platform::setSoundOutput(nullptr);
        return status;
    }
    if (action == QLatin1String("remove-folder"))
        QDir(QStringLiteral("Zasoby/Zasoby_1")).removeRecursively();

    for (CaptionPanel *tile : captioned) {
        const auto before = output.lastOnset();
        FOperacje->board()->P1MouseDown(tile, Qt::LeftButton);
        const QString recording = FOperacje->board()->Player->FileName;
        if (action == QLatin1String("remove")) {
            QFile::remove(recording);
        } else if (action == QLatin1String("replace")) {
            QFile::remove(recording);
            QFile f(recording);
            if (f.open(QIODevice::WriteOnly))
                f.write(testsupport::tinyWav(400));
        }
        FOperacje->board()->TimerOpozniaczTimer();
        QDeadlineTimer deadline(10000);
        while (output.busy() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        if (output.lastOnset() && output.lastOnset() != before)
            say(QStringLiteral("PLAYED ") + tile->caption());
        FOperacje->board()->Timer1Timer();
        FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    }
    say(QStringLiteral("PEAK ") + QString::number(testsupport::statusKb("VmHWM:")));
    destroyWindows();
    platform::setSoundOutput(nullptr);
    return 3;
}
