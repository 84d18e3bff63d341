// Playback through the real SDL output, written to a file by SDL's disk
// driver: what reaches the device is compared with the recordings. The disk
// driver keeps time only to a buffer, so nothing here measures the onset.
// Also: what plays and what gets the alert, each within a time and memory
// bound; the event loop while a large copy is made; a newer request
// superseding an older one; two processes sharing one temporary folder; and
// the device closing when it is no longer needed.

#include "board/board.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/sound.h"
#include "platform/tempcopy.h"
#include "support/wav.h"
#include "support/fixture.h"
#include "support/process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using testsupport::resetPeakMemory;
using testsupport::statusKb;
using testsupport::threadCount;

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
    r.wav = testsupport::pcm16(1, 48000, s);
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
    void newerRequestSupersedesOlder();
    void eventLoopGoesOnWhileCopying();
    void playsOrAlerts_data();
    void playsOrAlerts();
    void twoProcessesHearTheirOwn();
    void noDeviceGivesTheAlert();
    void deviceClosesWhenNoLongerNeeded();

private:
    // The device's output so far, left channel; checks the right matches.
    std::vector<float> output();
    // The frames the device has written so far.
    qsizetype writtenFrames() const;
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
    // Held open, as during a presentation: a device opened again would
    // start the disk driver's file anew.
    out_->hold();
    out_->settle();
    QVERIFY(out_->isOpen());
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
    QByteArray raw;
    if (f.open(QIODevice::ReadOnly)) {
        raw = f.readAll();
    } else if (out_->isOpen()) {
        // Windows lets nobody read a file that the disk driver holds open
        // for writing: the device is closed for the reading (the sound
        // ends there) and opened again, which starts its file anew.
        out_->close();
        if (f.open(QIODevice::ReadOnly))
            raw = f.readAll();
        f.close();
        out_->hold();
        out_->settle();
    }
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

qsizetype TestSoundOutput::writtenFrames() const
{
    return qsizetype(QFileInfo(outFile_).size() / 8);
}

void TestSoundOutput::waitForMore(int frames)
{
    const qint64 target = QFileInfo(outFile_).size() + qint64(frames) * 8;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(outFile_).size() >= target, 10000);
}

void TestSoundOutput::play(const QString &recording)
{
    FOperacje->board()->Player->FileName = recording;
    FOperacje->board()->Player->Delayed = false;
    FOperacje->board()->Player->Play();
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
    const qsizetype before = writtenFrames();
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

    const qsizetype before = writtenFrames();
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
    const qsizetype again = writtenFrames();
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
    qsizetype before = writtenFrames();
    play(longPath);
    waitForMore(4800);
    play(invalid);
    QTRY_COMPARE(out_->alerts, 1);
    waitForMore(9600);
    const std::vector<float> all = output();
    const qsizetype at = find(all, {longRec.samples.begin(), longRec.samples.begin() + 100}, before);
    QVERIFY(at >= 0);
    const qsizetype played = prefixAt(all, at, longRec.samples);
    // It stopped well before the end of what the device has written since.
    QVERIFY2(at + played + 4800 <= qsizetype(all.size()), qPrintable(QString::number(played)));
    QVERIFY(silentFrom(all, at + played));

    // Alone: only the alert.
    before = writtenFrames();
    play(invalid);
    QTRY_COMPARE(out_->alerts, 2);
    waitForMore(9600);
    QVERIFY(silentFrom(output(), before));
}

namespace {

// A 16-bit PCM WAV at `path` whose data chunk is `dataBytes` long: `head`
// first, then a hole that reads as silence and takes no room on disk.
bool sparseWav(const QString &path, qint64 dataBytes, int rate, int channels,
               const QByteArray &head = QByteArray())
{
    QByteArray wav = testsupport::wav(1, channels, rate, 16, 2 * channels, QByteArray());
    wav.truncate(wav.size() - 4);
    testsupport::put32(wav, quint32(std::min<qint64>(dataBytes, 0xffffffffLL)));
    wav.replace(4, 4, QByteArray()); // RIFF size, set below
    QByteArray riff;
    testsupport::put32(riff, quint32(std::min<qint64>(dataBytes + 36, 0xffffffffLL)));
    wav.insert(4, riff);
    wav.append(head);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size() && f.resize(44 + dataBytes);
}

// A recording written by libsndfile in `format`, `frames` frames of a tone.
QByteArray sndfileImage(int format, int channels, int rate, int frames)
{
    std::vector<double> data(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.3 * std::sin(double(i / size_t(channels)) * 0.05);
    return testsupport::sndfileImage(format, channels, rate, data);
}

// The thread count once threads that have just been joined are gone from
// /proc too (the kernel lets a thread go a moment after it is joined).
int settledThreadCount()
{
    int last = threadCount();
    for (int same = 0; same < 3;) {
        QThread::msleep(20);
        const int now = threadCount();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

void TestSoundOutput::newerRequestSupersedesOlder()
{
    // The older request is slow to prepare: its sound data come after a
    // 200 MiB chunk (a hole on disk) that must be copied before they can be
    // read. The newer one is short. Only the newer one is ever heard.
    const Recording older = ramp(48000, 6000);
    const Recording newer = ramp(4800, 20000);
    const QString olderPath = work_.filePath(QStringLiteral("stary.wav"));
    {
        const qint64 junk = qint64(200) << 20;
        const QByteArray plain = older.wav; // RIFF header, fmt chunk, data chunk
        QByteArray head = plain.left(36);   // up to the data chunk
        head.append("junk");
        testsupport::put32(head, quint32(junk));
        head.replace(4, 4, QByteArray()); // RIFF size
        QByteArray riff;
        testsupport::put32(riff, quint32(plain.size() - 8 + 8 + junk));
        head.insert(4, riff);
        QFile f(olderPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(head), head.size());
        QVERIFY(f.seek(head.size() + junk));
        QCOMPARE(f.write(plain.mid(36)), plain.size() - 36);
    }
    const QString newerPath = put(QStringLiteral("nowy.wav"), newer.wav);

    const qsizetype before = writtenFrames();
    play(olderPath);
    play(newerPath);
    waitForMore(4800 + 9600);
    QTRY_VERIFY_WITH_TIMEOUT(!out_->busy(), 20000);
    waitForMore(4800);

    const std::vector<float> all = output();
    const qsizetype at = find(all, newer.samples, before);
    QVERIFY2(at >= 0, "the newer recording was not heard whole");
    QCOMPARE(find(all, {older.samples.begin(), older.samples.begin() + 100}, before), qsizetype(-1));
    QVERIFY(silentFrom(all, at + qsizetype(newer.samples.size())));
    QCOMPARE(out_->alerts, 0);
}

void TestSoundOutput::eventLoopGoesOnWhileCopying()
{
    // 250 MiB, just under the bound, so it is copied whole.
    const QString big = work_.filePath(QStringLiteral("duzy.wav"));
    QVERIFY(sparseWav(big, qint64(250) << 20, 48000, 2));
    const QString copy = platform::tempCopyPath();

    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick, total;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    const auto onsetBefore = out_->lastOnset();
    auto stop = qScopeGuard([&] {
        // Stop the long silent sound.
        play(put(QStringLiteral("krotki2.wav"), ramp(480, 100).wav));
        QTRY_VERIFY(!out_->busy());
        QFile::remove(big);
        QFile::remove(copy);
    });
    timer.start();
    sinceTick.start();
    total.start();
    play(big);
    const qint64 returned = total.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(out_->lastOnset() != onsetBefore, 60000);
    const qint64 started = total.elapsed();
    // The rest is copied while the beginning plays.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(copy).size(), QFileInfo(big).size(), 60000);
    const qint64 prepared = total.elapsed();
    timer.stop();

    // A copy made on the event loop's thread would hold the loop for about
    // the whole copy; measured against the copy's own length, a busy
    // machine (or the sanitizers) slows both alike.
    QVERIFY2(returned < prepared / 4, qPrintable(QStringLiteral("returned after %1 of %2 ms").arg(returned).arg(prepared)));
    QVERIFY2(started < prepared, qPrintable(QStringLiteral("started %1, copied %2").arg(started).arg(prepared)));
    QVERIFY2(longestGap < prepared / 2, qPrintable(QStringLiteral("%1 ms without a tick in %2 ms").arg(longestGap).arg(prepared)));
    QVERIFY2(ticks >= 5, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(prepared)));
    qInfo("started after %lld ms, copied after %lld ms, longest gap between ticks %lld ms", started, prepared, longestGap);
    QCOMPARE(out_->alerts, 0);
}

// What plays and what gets the alert, through the player and the temporary
// copy. Each comes out within its time bound, and the resident memory
// grows by less than 20 MB whatever the file.
void TestSoundOutput::playsOrAlerts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("data"); // when not a sparse file
    QTest::addColumn<bool>("plays");
    QTest::addColumn<int>("withinMs");

    const QByteArray pcm(2 * 4800, '\x10');
    QTest::newRow("16-bit PCM") << QString() << ramp(4800, 1000).wav << true << 2000;
    QTest::newRow("64-bit float") << QString() << sndfileImage(SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 44100, 4410) << true << 2000;
    QTest::newRow("GSM 6.10") << QString() << sndfileImage(SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 3200) << true << 2000;
    QTest::newRow("mu-law") << QString() << sndfileImage(SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, 3200) << true << 2000;
    QTest::newRow("MS ADPCM") << QString() << sndfileImage(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 22050, 4410) << true << 2000;
    QTest::newRow("IMA ADPCM") << QString() << sndfileImage(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 44100, 4410) << true << 2000;
    QTest::newRow("RF64") << QString() << sndfileImage(SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 96000, 9600) << true << 2000;
    QTest::newRow("header claims 1 Hz") << QString() << testsupport::wav(1, 1, 1, 16, 2, QByteArray(2800, '\x10')) << false << 1000;
    QTest::newRow("header claims 9 channels") << QString() << testsupport::wav(1, 9, 8000, 16, 18, QByteArray(18 * 100, '\x10')) << false << 1000;
    QByteArray claims4GiB = testsupport::wav(1, 1, 48000, 16, 2, pcm);
    claims4GiB.replace(40, 4, QByteArray("\xf0\xff\xff\xff", 4));
    QTest::newRow("data chunk claims 4 GiB") << QString() << claims4GiB << true << 2000;
    QTest::newRow("cut short in the header") << QString() << ramp(4800, 1000).wav.left(30) << false << 1000;
    QTest::newRow("zero-length file") << QString() << QByteArray() << false << 1000;
    QTest::newRow("no data") << QString() << testsupport::wav(1, 1, 48000, 16, 2, QByteArray()) << false << 1000;
    QTest::newRow("sparse, over 256 MiB") << QStringLiteral("over") << QByteArray() << false << 1000;
    QTest::newRow("sparse, 4 GiB") << QStringLiteral("4 GiB") << QByteArray() << false << 1000;
    QTest::newRow("20 minutes, 22.05 kHz stereo") << QStringLiteral("long") << QByteArray() << true << 20000;
}

void TestSoundOutput::playsOrAlerts()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, data);
    QFETCH(bool, plays);
    QFETCH(int, withinMs);

    const QString path = work_.filePath(QStringLiteral("wiersz.wav"));
    if (kind == QLatin1String("over"))
        QVERIFY(sparseWav(path, platform::MaxRecordingBytes, 48000, 1));
    else if (kind == QLatin1String("4 GiB"))
        QVERIFY(sparseWav(path, qint64(4) << 30, 48000, 1));
    else if (kind == QLatin1String("long"))
        QVERIFY(sparseWav(path, qint64(22050) * 4 * 60 * 20, 22050, 2));
    else
        QCOMPARE(put(QStringLiteral("wiersz.wav"), data), path);

    QTRY_VERIFY(!out_->busy());
    const auto onsetBefore = out_->lastOnset();
    resetPeakMemory();
    const qint64 startKb = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    play(path);
    auto started = [&] { return out_->lastOnset().has_value() && out_->lastOnset() != onsetBefore; };
    QTRY_VERIFY_WITH_TIMEOUT(out_->alerts > 0 || started(), withinMs);
    const qint64 took = clock.elapsed();
    // Let a playing sound run for a while, then stop it.
    QTest::qWait(300);
    const qint64 grewKb = statusKb("VmHWM:") - startKb;

    QCOMPARE(out_->alerts, plays ? 0 : 1);
    QCOMPARE(started(), plays);
    QVERIFY2(grewKb < 20 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(grewKb)));
    if (!plays && kind.isEmpty() && data.isEmpty())
        QVERIFY(QFileInfo::exists(platform::tempCopyPath()));
    if (kind == QLatin1String("over") || kind == QLatin1String("4 GiB"))
        QVERIFY(QFileInfo(platform::tempCopyPath()).size() < (qint64(1) << 20));
    qInfo("%s in %lld ms, peak resident +%lld kB", plays ? "plays" : "alert", took, grewKb);

    play(put(QStringLiteral("krotki3.wav"), ramp(480, 100).wav));
    QTRY_VERIFY(!out_->busy());
    out_->alerts = 0;
    QFile::remove(path);
}

// Two programs with one temporary folder, each playing its own recording
// over and over at the same time, so that each renames its copy over the
// other's: each hears only its own.
void TestSoundOutput::twoProcessesHearTheirOwn()
{
    const QString shared = work_.filePath(QStringLiteral("wspolny"));
    QVERIFY(QDir().mkpath(shared));
    const int firsts[2] = {1000, 20000};
    QProcess children[2];
    QString outputs[2];
    for (int i = 0; i < 2; ++i) {
        const Recording rec = ramp(2400, firsts[i]);
        const QString recording = put(QStringLiteral("dziecko%1.wav").arg(i), rec.wav);
        outputs[i] = work_.filePath(QStringLiteral("dziecko%1.raw").arg(i));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), outputs[i]);
        env.insert(QStringLiteral("TEMP"), shared);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        children[i].setProcessEnvironment(env);
        children[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children[i].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--play"), recording, QStringLiteral("30")});
    }
    for (int i = 0; i < 2; ++i) {
        QVERIFY(children[i].waitForFinished(60000));
        QCOMPARE(children[i].exitStatus(), QProcess::NormalExit);
        QCOMPARE(children[i].exitCode(), 0); // no alert
    }
    for (int i = 0; i < 2; ++i) {
        QFile f(outputs[i]);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        const auto *p = reinterpret_cast<const float *>(raw.constData());
        qsizetype heard = 0;
        for (qsizetype k = 0; k < raw.size() / 4; ++k) {
            if (p[k] == 0.0f)
                continue;
            ++heard;
            const int v = int(std::lround(p[k] * 32768.0f));
            QVERIFY2(v >= firsts[i] && v <= firsts[i] + 4000,
                     qPrintable(QStringLiteral("program %1 heard %2").arg(i).arg(v)));
        }
        // Each request cuts the one before short; the last plays whole.
        QVERIFY2(heard >= 2 * 2400, qPrintable(QString::number(heard)));
    }
}

// No audio device can be opened: every request gets the alert at once, and
// nothing waits.
void TestSoundOutput::noDeviceGivesTheAlert()
{
    const QString recording = put(QStringLiteral("bez_urzadzenia.wav"), ramp(480, 1000).wav);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("nosuch"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play"), recording, QStringLiteral("3")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(!child.readAllStandardError().contains("ALSA"), "the sound system printed its failure");
}

// The device opens for a presentation and closes once the board is back
// and the sound has ended; a closed device leaves no audio thread behind.
void TestSoundOutput::deviceClosesWhenNoLongerNeeded()
{
    QTRY_VERIFY(!out_->busy());
    out_->release();
    out_->settle();
    QVERIFY(!out_->isOpen());
    const int idleThreads = settledThreadCount();

    // Back to the board while the sound plays: closed when it ends.
    out_->hold();
    out_->settle();
    QVERIFY(out_->isOpen());
    QVERIFY(threadCount() > idleThreads);
    play(put(QStringLiteral("pol.wav"), ramp(24000, 1000).wav));
    QTRY_VERIFY(out_->lastOnset().has_value());
    out_->release();
    out_->settle();
    QVERIFY(out_->isOpen());
    QTRY_VERIFY(!out_->isOpen());
    QTRY_COMPARE(threadCount(), idleThreads);

    // The sound ended before the board is back: closed at once.
    out_->hold();
    play(put(QStringLiteral("krotki4.wav"), ramp(480, 1000).wav));
    QTRY_VERIFY(!out_->busy());
    QVERIFY(out_->isOpen());
    out_->release();
    out_->settle();
    QVERIFY(!out_->isOpen());
    QTRY_COMPARE(threadCount(), idleThreads);

    // Without a presentation a playback opens the device itself, and it
    // closes after the sound (long enough not to end before it is looked
    // at); a failed one closes it at once.
    play(put(QStringLiteral("krotki5.wav"), ramp(24000, 1000).wav));
    out_->settle();
    QVERIFY(out_->isOpen());
    QTRY_VERIFY(!out_->isOpen());
    play(work_.filePath(QStringLiteral("nie-ma.wav")));
    QTRY_COMPARE(out_->alerts, 1);
    out_->settle();
    QVERIFY(!out_->isOpen());
    QTRY_COMPARE(threadCount(), idleThreads);
    QCOMPARE(out_->alerts, 1);

    // An output with no device open runs no thread of its own; close()
    // ends the device's thread, and the audio thread, that a request
    // started.
    CountingSdlOutput fresh;
    fresh.release();
    fresh.settle();
    QCOMPARE(settledThreadCount(), idleThreads);
    QVERIFY(fresh.open());
    QVERIFY(threadCount() > idleThreads);
    fresh.close();
    QVERIFY(!fresh.isOpen());
    QTRY_COMPARE(threadCount(), idleThreads);

    // An output that ends while it is held and its sound plays, as the
    // program's own at the end of a run, closes the device first and
    // leaves no thread behind.
    {
        CountingSdlOutput ending;
        ending.hold();
        ending.playRecording(put(QStringLiteral("dlugi.wav"), ramp(96000, 1000).wav),
                             work_.filePath(QStringLiteral("kopia_konca.xxx")));
        QTRY_VERIFY(ending.lastOnset().has_value());
        QVERIFY(ending.busy());
    }
    QTRY_COMPARE(threadCount(), idleThreads);
}

namespace {

// The child of twoProcessesHearTheirOwn: plays `recording` `times` times
// through the temporary copy, each as soon as the one before has started.
// Exits with the number of alerts.
int playChild(const QString &recording, int times)
{
    CountingSdlOutput out;
    out.hold();
    const QString copy = platform::tempCopyPath();
    for (int i = 0; i < times; ++i) {
        const auto before = out.lastOnset();
        const int alertsBefore = out.alerts;
        out.playRecording(recording, copy);
        QElapsedTimer wait;
        wait.start();
        while (out.lastOnset() == before && out.alerts == alertsBefore && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(std::rand() % 20);
    }
    QElapsedTimer wait;
    wait.start();
    while (out.busy() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    out.close();
    return out.alerts;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--play") == 0) {
        QApplication app(argc, argv);
        std::srand(unsigned(QCoreApplication::applicationPid()));
        return playChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSoundOutput tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_sound_output.moc"
