// Reports how a playback gets going and what it costs, through the real
// SDL output and the player, as a press on a tile does it:
//  - the onset: from Play with the delay set (the press) until the device
//    takes the first buffer of the sound (1000 ms asked), median and 90th
//    percentile, for a 1-minute and a 60-minute recording;
//  - the peak resident memory above the idle program while each plays, and
//    for a 1 GiB file and a header that claims 1 Hz (both refused);
//  - that the 60-minute recording decodes whole, and how long that takes;
//  - how long the press (the delayed Play, which has the device opened)
//    and the return (Release, which has it closed) keep the event loop.
// Uses SDL's disk driver writing to /dev/null unless SDL_AUDIODRIVER says
// otherwise (its onset is exact to a buffer, 10.7 ms); SDL_AUDIODRIVER set
// empty lets SDL look for the desktop's sound system as the program does.

#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/sound.h"
#include "platform/sound_decoder.h"
#include "platform/tempcopy.h"
#include "support/process_memory.h"
#include "support/wav.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using testsupport::resetPeakMemory;
using testsupport::statusKb;

namespace {

using Clock = std::chrono::steady_clock;

// A 16-bit PCM recording of `seconds` of quiet noise (real data, not a
// hole, so that the copy reads and writes every byte).
bool writeRecording(const QString &path, int channels, int rate, int seconds)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const quint32 bytes = quint32(channels * 2) * quint32(rate) * quint32(seconds);
    f.write(testsupport::pcm16Header(channels, rate, bytes));
    std::minstd_rand rng(1);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); i += 2)
        qToLittleEndian(qint16(int(rng() % 2001) - 1000), block.data() + i);
    for (quint32 left = bytes; left > 0;) {
        const quint32 n = std::min<quint32>(left, quint32(block.size()));
        if (f.write(block.constData(), n) != qint64(n))
            return false;
        left -= n;
    }
    return true;
}


double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Lets the event loop run for `msecs` milliseconds, or until `done`, which
// is looked at every millisecond (the loop sleeps in between).
template<typename F>
void runFor(int msecs, F done)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (t.elapsed() >= msecs || done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

struct Figures {
    std::vector<double> onsets;
    // Time spent in the press's and the return's calls, on the event loop.
    std::vector<double> pressCalls;
    std::vector<double> returnCalls;
    qint64 peakAboveIdleKb = 0;
    int alerts = 0;
};

class CountingOutput : public platform::SdlSoundOutput {
public:
    int alerts = 0;
    void alert() override { ++alerts; }
};

// Presses, as a tile does, `times` times: the delayed Play, then the sound
// for `playMs`, then the return to the board.
Figures presses(CountingOutput &out, const QString &recording, int times, int playMs, qint64 idleKb)
{
    Figures f;
    TSoundPlayer &player = *FOperacje->board()->Player;
    for (int i = 0; i < times; ++i) {
        resetPeakMemory();
        const int alertsBefore = out.alerts;
        const auto press = Clock::now();
        player.FileName = recording;
        player.Delayed = true;
        player.Play();
        f.pressCalls.push_back(ms(Clock::now() - press));
        runFor(30000, [&] { return out.lastOnset().has_value() || out.alerts > alertsBefore; });
        if (auto onset = out.lastOnset())
            f.onsets.push_back(ms(*onset - press));
        runFor(playMs, [] { return false; });
        f.peakAboveIdleKb = std::max(f.peakAboveIdleKb, statusKb("VmHWM:") - idleKb);
        const auto back = Clock::now();
        player.Release();
        f.returnCalls.push_back(ms(Clock::now() - back));
        // A long sound goes on after the return; a short silent one ends it.
        out.close();
        f.alerts += out.alerts - alertsBefore;
    }
    return f;
}

void report(const char *what, const Figures &f)
{
    if (f.onsets.empty())
        std::printf("%-44s no onset, %d alerts, peak +%lld kB over idle\n", what, f.alerts,
                    qlonglong(f.peakAboveIdleKb));
    else
        std::printf("%-44s n=%-2zu onset median %7.1f ms  p90 %7.1f ms  max %7.1f ms; peak +%.1f MB over idle\n",
                    what, f.onsets.size(), percentile(f.onsets, 0.5), percentile(f.onsets, 0.9),
                    percentile(f.onsets, 1.0), double(f.peakAboveIdleKb) / 1024.0);
    std::printf("%-44s event loop in the press median %.2f ms, max %.2f ms; in the return median %.2f ms, max %.2f ms\n",
                "", percentile(f.pressCalls, 0.5), percentile(f.pressCalls, 1.0),
                percentile(f.returnCalls, 0.5), percentile(f.returnCalls, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("SDL_AUDIODRIVER", "disk", 0);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    qputenv("TEMP", QFile::encodeName(temp.path() + QStringLiteral("/kopie")));
    QDir(temp.path()).mkdir(QStringLiteral("kopie"));

    const QString oneSecond = temp.filePath(QStringLiteral("sekunda.wav"));
    const QString fiveSeconds = temp.filePath(QStringLiteral("piec_sekund.wav"));
    const QString oneMinute = temp.filePath(QStringLiteral("minuta.wav"));
    const QString sixtyMinutes = temp.filePath(QStringLiteral("godzina.wav"));
    const QString oneGiB = temp.filePath(QStringLiteral("gigabajt.wav"));
    const QString oneHz = temp.filePath(QStringLiteral("jeden_herc.wav"));
    std::printf("writing recordings...\n");
    std::fflush(stdout);
    if (!writeRecording(oneSecond, 1, 44100, 1) || !writeRecording(fiveSeconds, 2, 96000, 5) || !writeRecording(oneMinute, 2, 48000, 60) || !writeRecording(sixtyMinutes, 1, 22050, 3600))
        return 1;
    {
        QFile f(oneGiB);
        if (!f.open(QIODevice::WriteOnly) || f.write(testsupport::pcm16Header(2, 48000, 1u << 30)) != 44 || !f.resize(44 + (qint64(1) << 30)))
            return 1;
        QFile g(oneHz);
        if (!g.open(QIODevice::WriteOnly))
            return 1;
        g.write(testsupport::pcm16Header(1, 1, 2800));
        g.write(QByteArray(2800, '\x10'));
    }

    new TFOperacje();
    CountingOutput out;
    platform::setSoundOutput(&out);
    runFor(200, [] { return false; });
    const qint64 idleKb = statusKb("VmRSS:");
    std::printf("idle resident memory %.1f MB; driver %s\n", double(idleKb) / 1024.0,
                qgetenv("SDL_AUDIODRIVER").constData());

    report("1 second, 16-bit mono 44.1 kHz (88 kB)", presses(out, oneSecond, 20, 300, idleKb));
    report("5 seconds, 16-bit stereo 96 kHz (1.9 MB)", presses(out, fiveSeconds, 20, 300, idleKb));
    report("1 minute, 16-bit stereo 48 kHz (11 MB)", presses(out, oneMinute, 20, 300, idleKb));
    if (argc > 1 && std::strcmp(argv[1], "--short") == 0)
        return 0;
    report("60 minutes, 16-bit mono 22.05 kHz (159 MB)", presses(out, sixtyMinutes, 6, 1000, idleKb));
    report("1 GiB file (refused before copying)", presses(out, oneGiB, 3, 100, idleKb));
    report("header claims 1 Hz (refused)", presses(out, oneHz, 3, 100, idleKb));

    // The 60-minute recording whole, through the copy's decoder, as fast
    // as it goes: every frame comes out.
    {
        const int fd = ::open(QFile::encodeName(sixtyMinutes).constData(), O_RDONLY | O_CLOEXEC);
        QElapsedTimer t;
        t.start();
        resetPeakMemory();
        auto decoder = platform::SoundDecoder::fromDescriptor(fd, {48000, 2});
        qint64 frames = 0;
        if (decoder)
            for (auto block = decoder->next(); !block.empty(); block = decoder->next())
                frames += qint64(block.size() / 2);
        std::printf("60 minutes decoded whole: %lld frames at 48 kHz (%.1f min) in %.1f s; peak +%.1f MB over idle\n",
                    qlonglong(frames), double(frames) / 48000 / 60, double(t.elapsed()) / 1000,
                    double(statusKb("VmHWM:") - idleKb) / 1024.0);
        ::close(fd);
    }

    platform::setSoundOutput(nullptr);
    delete FOperacje;
    return 0;
}
