// Reports how quickly a playback gets going through the SDL output:
//  - the time PlayNow takes to return (copy, read, decode, hand over),
//  - the onset: from PlayNow's return until the device takes the first
//    buffer of the new sound,
//  - the whole delayed path: from Play with the delay set until the onset.
// Uses the dummy driver unless SDL_AUDIODRIVER says otherwise (the disk
// driver works too; its onset is exact only to a buffer).

#include "app/shared_state.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/sound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray wav(int channels, int rate, int bits, int frames, bool isFloat)
{
    const quint32 block = quint32(channels * bits / 8);
    const quint32 dataBytes = block * quint32(frames);
    QByteArray b;
    auto put = [&b](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    b.append("RIFF");
    put(36 + dataBytes, 4);
    b.append("WAVEfmt ");
    put(16, 4);
    put(isFloat ? 3 : 1, 2);
    put(quint32(channels), 2);
    put(quint32(rate), 4);
    put(quint32(rate) * block, 4);
    put(block, 2);
    put(quint32(bits), 2);
    b.append("data");
    put(dataBytes, 4);
    QByteArray data(qsizetype(dataBytes), '\x11');
    b.append(data);
    return b;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void report(const char *what, const std::vector<double> &values)
{
    const Stats s = stats(values);
    std::printf("%-52s n=%-3zu min %8.3f  median %8.3f  max %8.3f ms\n", what, values.size(),
                s.min, s.median, s.max);
}

// Waits, without the event loop, until the device has begun the sound.
bool waitForOnset(platform::SdlSoundOutput &out, Clock::time_point *at)
{
    const auto limit = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < limit) {
        if (auto onset = out.lastOnset()) {
            *at = *onset;
            return true;
        }
        QThread::usleep(200);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kirelaInitResources();
    QApplication app(argc, argv);
    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    qputenv("TEMP", QFile::encodeName(temp.path()));

    platform::SdlSoundOutput &out = platform::sdlSoundOutput();
    if (!out.open()) {
        std::printf("no audio device (driver %s)\n", qgetenv("SDL_AUDIODRIVER").constData());
        return 1;
    }
    const platform::DeviceFormat f = *out.deviceFormat();
    std::printf("device: %d Hz, %d channels, format 0x%04x, buffer %d frames (%.2f ms)\n",
                f.rate, f.channels, unsigned(f.format), f.frames, 1000.0 * f.frames / f.rate);

    new TFOperacje();
    TSoundPlayer &player = *Shared.Player;

    struct Case {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        {"1 s, 16-bit mono 44.1 kHz (resampled)", wav(1, 44100, 16, 44100, false)},
        {"1 s, float stereo 48 kHz (as the device)", wav(2, 48000, 32, 48000, true)},
        {"5 s, 16-bit stereo 96 kHz (resampled)", wav(2, 96000, 16, 5 * 96000, false)},
    };

    for (const Case &c : cases) {
        const QString path = temp.filePath(QStringLiteral("nagranie.wav"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.data) != c.data.size())
            return 1;
        file.close();
        player.FileName = path;
        player.Delayed = false;

        std::vector<double> returns, onsets;
        for (int i = 0; i < 30; ++i) {
            const auto start = Clock::now();
            player.Play();
            const auto back = Clock::now();
            Clock::time_point onset;
            if (!waitForOnset(out, &onset))
                continue;
            returns.push_back(ms(back - start));
            onsets.push_back(ms(onset - back));
            QThread::msleep(15);
        }
        std::printf("%s\n", c.name);
        if (returns.empty()) {
            std::printf("  the device never began a sound\n");
            continue;
        }
        report("  PlayNow returns after", returns);
        report("  onset after PlayNow returned", onsets);
    }

    // The delayed path, with the event loop running as in the program.
    player.FileName = temp.filePath(QStringLiteral("nagranie.wav"));
    player.Delayed = true;
    std::vector<double> delays;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        player.Play();
        QElapsedTimer wait;
        wait.start();
        while (FOperacje->TimerOpozniacz->isActive() && wait.elapsed() < 3000)
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        Clock::time_point onset;
        if (waitForOnset(out, &onset))
            delays.push_back(ms(onset - start));
    }
    if (!delays.empty())
        report("delayed Play until onset (1000 ms asked)", delays);

    delete FOperacje;
    Shared.reset();
    out.close();
    return 0;
}
