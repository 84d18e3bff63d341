// Playback through the real SDL output, written to a file by SDL's disk
// driver: what reaches the device is compared with the recordings. The disk
// driver keeps time only to a buffer, so nothing here measures the onset.

#include "app/shared_state.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/sound.h"
#include "sound_wav.h"
#include "support/fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The SDL output with the alert counted instead of sounded.
class CountingSdlOutput : public platform::SdlSoundOutput {
public:
    int alerts = 0;
    void alert() override { ++alerts; }
};

// A 48 kHz mono 16-bit recording whose samples run from `first` upwards,
// none of them silent and none repeating within a device buffer's multiple; and the same samples as the float device gets them.
struct Recording {
    QByteArray wav;
    std::vector<float> samples;
};

Recording ramp(int frames, int first)
{
    Recording r;
    QList<qint16> s;
    for (int i = 0; i < frames; ++i) {
        const qint16 v = qint16(first + i % 4001);
        s << v;
        r.samples.push_back(float(v) / 32768.0f);
    }
    r.wav = wavbuild::pcm16(1, 48000, s);
    return r;
}

} // namespace

class TestSoundOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void recordingReachesOutputIntact();
    void newPlaybackReplacesPlayingOne();
    void invalidFilePlaysNothing();

private:
    // The device's output so far, left channel; checks the right matches.
    std::vector<float> output();
    // Waits until the output holds `frames` frames after the current end.
    void waitForMore(int frames);
    void play(const QString &recording);
    QString put(const QString &name, const QByteArray &data);

    QTemporaryDir work_;
    QString outFile_;
    std::unique_ptr<testsupport::MessageLog> log_;
    std::unique_ptr<testsupport::Windows> windows_;
    std::unique_ptr<CountingSdlOutput> out_;
};

void TestSoundOutput::initTestCase()
{
    QVERIFY(work_.isValid());
    outFile_ = work_.filePath(QStringLiteral("device.raw"));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(outFile_));
    qputenv("TEMP", QFile::encodeName(work_.path()));

    testsupport::initApp();
    log_ = std::make_unique<testsupport::MessageLog>();
    testsupport::writeRecordings(work_.filePath(QStringLiteral("Zasoby/Zasoby_1")),
                                 {QStringLiteral("ba.wav")});
    windows_ = std::make_unique<testsupport::Windows>(work_.path());

    out_ = std::make_unique<CountingSdlOutput>();
    QVERIFY(out_->open());
    const std::optional<platform::DeviceFormat> f = out_->deviceFormat();
    QVERIFY(f.has_value());
    QCOMPARE(f->format, quint16(AUDIO_F32SYS));
    QCOMPARE(f->channels, 2);
    QCOMPARE(f->rate, 48000);
    QVERIFY(f->frames <= 512);
    platform::setSoundOutput(out_.get());
}

void TestSoundOutput::init()
{
    out_->alerts = 0;
}

void TestSoundOutput::cleanupTestCase()
{
    platform::setSoundOutput(nullptr);
    out_.reset();
    windows_.reset();
    QCOMPARE(log_->messages.size(), 0);
    log_.reset();
}

std::vector<float> TestSoundOutput::output()
{
    QFile f(outFile_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    const qsizetype frames = raw.size() / 8;
    std::vector<float> left(static_cast<size_t>(frames));
    const auto *p = reinterpret_cast<const float *>(raw.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        left[size_t(i)] = p[2 * i];
        if (p[2 * i + 1] != p[2 * i])
            qWarning("channels differ at frame %lld", qlonglong(i));
    }
    return left;
}

void TestSoundOutput::waitForMore(int frames)
{
    const qint64 target = QFileInfo(outFile_).size() + qint64(frames) * 8;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(outFile_).size() >= target, 10000);
}

void TestSoundOutput::play(const QString &recording)
{
    Shared.Player->FileName = recording;
    Shared.Player->Delayed = false;
    Shared.Player->Play();
}

QString TestSoundOutput::put(const QString &name, const QByteArray &data)
{
    const QString path = work_.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

namespace {

// Index of the first frame where `part` begins in `all`, or -1.
qsizetype find(const std::vector<float> &all, const std::vector<float> &part, qsizetype from = 0)
{
    const auto it = std::search(all.begin() + from, all.end(), part.begin(), part.end());
    return it == all.end() ? -1 : it - all.begin();
}

bool silentFrom(const std::vector<float> &all, qsizetype from)
{
    return std::all_of(all.begin() + from, all.end(), [](float v) { return v == 0.0f; });
}

// Length of the run of `part`'s first frames found at `at`.
qsizetype prefixAt(const std::vector<float> &all, qsizetype at, const std::vector<float> &part)
{
    qsizetype k = 0;
    while (at + k < qsizetype(all.size()) && k < qsizetype(part.size())
           && all[size_t(at + k)] == part[size_t(k)])
        ++k;
    return k;
}

} // namespace

void TestSoundOutput::recordingReachesOutputIntact()
{
    const Recording rec = ramp(9600, 1000);
    const qsizetype before = qsizetype(output().size());
    play(put(QStringLiteral("ramp.wav"), rec.wav));
    waitForMore(9600 + 4800);

    const std::vector<float> all = output();
    const qsizetype at = find(all, rec.samples, before);
    QVERIFY2(at >= 0, "the recording's samples did not reach the device in order");
    QVERIFY(std::all_of(all.begin() + before, all.begin() + at, [](float v) { return v == 0.0f; }));
    QVERIFY(silentFrom(all, at + qsizetype(rec.samples.size())));
    QCOMPARE(out_->alerts, 0);
}

void TestSoundOutput::newPlaybackReplacesPlayingOne()
{
    // A long sound, replaced while it plays by a short one, which starts
    // from its first sample right after the last one delivered of the first.
    const Recording longRec = ramp(48000 * 3, 6000);
    const Recording shortRec = ramp(4800, 20000);
    const QString longPath = put(QStringLiteral("dlugi.wav"), longRec.wav);
    const QString shortPath = put(QStringLiteral("krotki.wav"), shortRec.wav);

    const qsizetype before = qsizetype(output().size());
    play(longPath);
    waitForMore(4800);
    play(shortPath);
    waitForMore(4800 + 9600);

    const std::vector<float> all = output();
    const qsizetype longAt = find(all, {longRec.samples.begin(), longRec.samples.begin() + 100}, before);
    QVERIFY(longAt >= 0);
    const qsizetype played = prefixAt(all, longAt, longRec.samples);
    QVERIFY2(played > 0 && played < qsizetype(longRec.samples.size()) / 2,
             qPrintable(QString::number(played)));
    QCOMPARE(find(all, shortRec.samples, longAt), longAt + played);
    QVERIFY(silentFrom(all, longAt + played + qsizetype(shortRec.samples.size())));
    QCOMPARE(out_->alerts, 0);

    // The same recording again: it starts over from its beginning.
    const qsizetype again = qsizetype(output().size());
    play(longPath);
    waitForMore(4800);
    play(longPath);
    waitForMore(4800);
    const std::vector<float> second = output();
    const qsizetype firstAt = find(second, {longRec.samples.begin(), longRec.samples.begin() + 100}, again);
    QVERIFY(firstAt >= 0);
    const qsizetype firstRun = prefixAt(second, firstAt, longRec.samples);
    QVERIFY(firstRun < qsizetype(longRec.samples.size()));
    QVERIFY(prefixAt(second, firstAt + firstRun, longRec.samples) >= 512);
}

void TestSoundOutput::invalidFilePlaysNothing()
{
    const Recording longRec = ramp(48000 * 3, 11000);
    const QString longPath = put(QStringLiteral("dlugi2.wav"), longRec.wav);
    const QString invalid = put(QStringLiteral("zepsuty.wav"), QByteArray("RIFF....WAVEnie dźwięk"));

    // While a sound plays: the request ends it, as any new request does,
    // and the alert sounds in place of the new one.
    qsizetype before = qsizetype(output().size());
    play(longPath);
    waitForMore(4800);
    play(invalid);
    QCOMPARE(out_->alerts, 1);
    waitForMore(9600);
    const std::vector<float> all = output();
    const qsizetype at = find(all, {longRec.samples.begin(), longRec.samples.begin() + 100}, before);
    QVERIFY(at >= 0);
    const qsizetype played = prefixAt(all, at, longRec.samples);
    // It stopped well before the end of what the device has written since.
    QVERIFY2(at + played + 4800 <= qsizetype(all.size()), qPrintable(QString::number(played)));
    QVERIFY(silentFrom(all, at + played));

    // Alone: only the alert.
    before = qsizetype(output().size());
    play(invalid);
    QCOMPARE(out_->alerts, 2);
    waitForMore(9600);
    QVERIFY(silentFrom(output(), before));
}

QTEST_MAIN(TestSoundOutput)
#include "tst_sound_output.moc"
