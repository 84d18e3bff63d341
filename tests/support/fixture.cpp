#include "support/fixture.h"

#include "app/startup.h"
#include "app/u_operacje.h"
#include "platform/tempcopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace testsupport {

void initApp()
{
    kirelaInitResources();
    initApplication();
}

QByteArray tinyWav(int frames)
{
    const quint32 dataBytes = quint32(frames) * 2;
    QByteArray wav;
    auto put32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto put16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);      // PCM
    put16(1);      // mono
    put32(8000);   // rate
    put32(16000);  // bytes a second
    put16(2);      // block
    put16(16);     // bits
    wav.append("data");
    put32(dataBytes);
    for (int i = 0; i < frames; ++i)
        put16(quint16(qint16((i % 20) * 1000 - 10000)));
    return wav;
}

PreparedInput spokenSyllable(int beforeMs, int soundMs, int afterMs)
{
    constexpr int Rate = 48000;
    PreparedInput p;
    const float noise = float(std::pow(10.0, -60.0 / 20.0));
    quint32 seed = 12345;
    auto room = [&] {
        seed = seed * 1664525u + 1013904223u;
        return noise * (float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f);
    };
    for (int i = 0; i < beforeMs * Rate / 1000; ++i)
        p.samples.push_back(room());
    p.soundFrom = int(p.samples.size());
    const int n = soundMs * Rate / 1000, rise = Rate / 50, fall = Rate / 25;
    const double weights[] = {1.0, 0.6, 0.8, 0.3, 0.2, 0.1};
    for (int i = 0; i < n; ++i) {
        double env = 1.0;
        if (i < rise)
            env = double(i) / rise;
        else if (i > n - fall)
            env = double(n - i) / fall;
        const double t = double(i) / Rate;
        double v = 0;
        for (int h = 0; h < 6; ++h)
            v += weights[h] * std::sin(2 * M_PI * 180.0 * (h + 1) * t);
        p.samples.push_back(float(0.15 * env * v) + room());
    }
    p.soundTo = int(p.samples.size());
    for (int i = 0; i < afterMs * Rate / 1000; ++i)
        p.samples.push_back(room());
    return p;
}

bool writeRawFloat(const QString &path, const std::vector<float> &samples)
{
    QFile f(path);
    const auto bytes = qint64(samples.size() * sizeof(float));
    return f.open(QIODevice::WriteOnly)
        && f.write(reinterpret_cast<const char *>(samples.data()), bytes) == bytes;
}

void writeRecordings(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    const QByteArray wav = tinyWav();
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(wav);
    }
}

void RecordingOutput::playRecording(const QString &recording, const QString &copyPath)
{
    platform::CopyResult copy = platform::copyRecording(recording, copyPath);
    if (copy.status != platform::CopyStatus::Copied) {
        alert();
        return;
    }
    paths << copyPath;
    // Read through the copy's own descriptor, as the real output does.
    QFile f;
    contents << (f.open(copy.copy.get(), QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
}

MessageLog::MessageLog()
{
    platform::setMessageHook([this](const platform::Message &m) {
        messages.append(m);
        if (onMessage)
            onMessage(m);
    });
}

MessageLog::~MessageLog()
{
    platform::setMessageHook(nullptr);
}

Windows::Windows(const QString &workingFolder) : previous_(QDir::currentPath())
{
    QDir::setCurrent(workingFolder);
    createWindows();
}

Windows::~Windows()
{
    destroyWindows();
    QDir::setCurrent(previous_);
}

struct Session::Data {
    QTemporaryDir dir;
    std::unique_ptr<Windows> windows;
};

Session::Session(const QStringList &recordings) : d(new Data)
{
    const QString folder = d->dir.path() + QStringLiteral("/Zasoby/Zasoby_1");
    QDir().mkpath(folder);
    writeRecordings(folder, recordings);
    d->windows = std::make_unique<Windows>(d->dir.path());
}

Session::~Session() = default;

QString Session::path() const
{
    return d->dir.path();
}

QStringList tileCaptions()
{
    QStringList out;
    for (CaptionPanel *tile : FOperacje->tiles())
        out << tile->caption();
    return out;
}

} // namespace testsupport
