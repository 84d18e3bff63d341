#include "support/fixture.h"

#include "app/startup.h"
#include "app/u_operacje.h"
#include "platform/tempcopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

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
