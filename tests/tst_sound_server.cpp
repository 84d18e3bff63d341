// The program's sound through a real sound server: PipeWire with
// wireplumber and pipewire-pulse, started in a private folder by
// tools/sound-server, playing into a null sink whose monitor is recorded.
// The server is killed while a syllable plays: the next press gives the
// alert. Started again, the press after gives the sound at the sink. Run
// with SDL's PipeWire driver, with its pulse driver, and with no driver
// named, where the program has SDL speak PipeWire's own protocol.

#include "platform/pulse_server.h"
#include "platform/sound_capture.h"
#include "support/wav.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <random>
#include <vector>

namespace {

const QString SoundServer = QStringLiteral(KIRELA_SOURCE_DIR "/tools/sound-server");

struct Result {
    int status = -1;
    QString out;
};

Result runServerTool(const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(SoundServer, args);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.out = QStringLiteral("timed out");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A 16-bit mono tone long enough to be still playing when the server is
// killed after its onset.
QByteArray toneWav(int seconds)
{
    const int rate = 48000;
    QByteArray data;
    for (int i = 0; i < rate * seconds; ++i)
        testsupport::put16(data, quint16(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate))));
    return testsupport::wav(1, 1, rate, 16, 2, data);
}

// Whether a raw recording (signed 16 bit) holds a sample above the noise.
bool heard(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray raw = f.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(raw.constData());
    for (qsizetype i = 0; i < raw.size() / 2; ++i) {
        if (std::abs(int(samples[i])) > 1000)
            return true;
    }
    return false;
}

// A syllable as a microphone hears it: a burst of noise (the first 1024
// frames at 48 kHz, a plosive) and a vowel after it.
std::vector<float> spokenSyllable()
{
    std::vector<float> v;
    std::minstd_rand rng(7);
    for (int i = 0; i < 1024; ++i)
        v.push_back(0.5f * float(int(rng() % 2001) - 1000) / 1000.0f);
    for (int i = 0; i < 48000 * 3 / 10; ++i)
        v.push_back(float(0.3 * std::sin(2 * M_PI * 220 * i / 48000.0) + 0.15 * std::sin(2 * M_PI * 660 * i / 48000.0)));
    return v;
}

// Where the syllable begins in `take`: the first frame louder than its
// noise, or -1.
qsizetype onsetOf(const std::vector<float> &take)
{
    for (size_t i = 0; i < take.size(); ++i) {
        if (std::fabs(take[i]) > 0.05f)
            return qsizetype(i);
    }
    return -1;
}

// How many of the syllable's first frames `take` holds, as they were, from
// `at` on: the frames up to the first that differs by more than a little.
int framesAsSpoken(const std::vector<float> &take, qsizetype at, const std::vector<float> &spoken)
{
    int n = 0;
    while (at + n < qsizetype(take.size()) && size_t(n) < spoken.size()
           && std::fabs(take[size_t(at + n)] - spoken[size_t(n)]) < 0.01f)
        ++n;
    return n;
}

// The server in its folder, stopped whatever the test's end.
class Server {
public:
    explicit Server(const QString &dir) : dir_(dir) {}
    ~Server() { runServerTool({QStringLiteral("stop"), dir_}); }
    Result start(const QString &kind = QStringLiteral("pipewire"))
    {
        return runServerTool({QStringLiteral("start"), kind, dir_});
    }
    Result kill() { return runServerTool({QStringLiteral("kill"), dir_}); }
    Result record(const QString &file) { return runServerTool({QStringLiteral("record"), dir_, file}); }
    Result unrecord() { return runServerTool({QStringLiteral("unrecord"), dir_}); }
    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment env;
        const Result r = runServerTool({QStringLiteral("env"), dir_});
        for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            env.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        return env;
    }
    // Which protocol the program's stream came through, as the server
    // lists it.
    QString streamApi() const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(clientEnvironment());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        p.waitForFinished(10000);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (out.contains(QLatin1String("client.api = \"pipewire-pulse\"")))
            return QStringLiteral("pulse protocol (SDL's pulseaudio driver)");
        if (out.contains(QLatin1String("Sink Input")))
            return QStringLiteral("PipeWire's own protocol (SDL's pipewire driver)");
        return QStringLiteral("no stream listed");
    }

private:
    QString dir_;
};

// The program in "commands" mode: its lines, read as they come.
class Child {
public:
    QProcess process;
    QStringList lines;

    void read()
    {
        buffer_ += process.readAllStandardOutput();
        qsizetype end;
        while ((end = buffer_.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
        }
    }
    // Waits for a line starting with `prefix` after the first `from` lines.
    bool waitForLine(const QString &prefix, qsizetype from, int timeoutMs)
    {
        bool found = false;
        waitFor([&] {
            process.waitForReadyRead(20);
            read();
            found = has(prefix, from);
            return found || process.state() == QProcess::NotRunning;
        }, timeoutMs);
        return found;
    }
    bool has(const QString &prefix, qsizetype from) const
    {
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines[i].startsWith(prefix))
                return true;
        }
        return false;
    }
    void send(const char *command)
    {
        process.write(command);
        process.write("\n");
        process.waitForBytesWritten(5000);
    }

private:
    QByteArray buffer_;
};

} // namespace

class TestSoundServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void serverKilledAndStartedAgain_data();
    void serverKilledAndStartedAgain();
    void pulseServerSaysWhichItIs_data();
    void pulseServerSaysWhichItIs();
    void takeKeepsTheFirstFramesOfTheSpeech_data();
    void takeKeepsTheFirstFramesOfTheSpeech();
};

void TestSoundServer::initTestCase()
{
    const Result check = runServerTool({QStringLiteral("check"), QStringLiteral("pipewire")});
    if (check.status != 0)
        QSKIP(qPrintable(QStringLiteral("PipeWire is not installed (tools/ensure-build --tests "
                                        "installs it): ") + check.out.trimmed()));
}

void TestSoundServer::serverKilledAndStartedAgain_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("stream");
    const QString own = QStringLiteral("PipeWire's own protocol (SDL's pipewire driver)");
    QTest::newRow("SDL_AUDIODRIVER=pipewire") << QStringLiteral("pipewire") << own;
    QTest::newRow("SDL_AUDIODRIVER=pulseaudio")
        << QStringLiteral("pulseaudio") << QStringLiteral("pulse protocol (SDL's pulseaudio driver)");
    QTest::newRow("no driver named") << QString() << own;
}

void TestSoundServer::serverKilledAndStartedAgain()
{
    QFETCH(QString, driver);
    QFETCH(QString, stream);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = work.path() + QStringLiteral("/board");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Zasoby/Zasoby_1")));
    QVERIFY(QDir().mkpath(work.path() + QStringLiteral("/temp")));
    {
        QFile f(folder + QStringLiteral("/Zasoby/Zasoby_1/ma.wav"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(toneWav(4));
    }

    Server server(work.path() + QStringLiteral("/server"));
    Result r = server.start();
    QVERIFY2(r.status == 0, qPrintable(r.out));
    const QString firstTake = work.path() + QStringLiteral("/first.raw");
    r = server.record(firstTake);
    QVERIFY2(r.status == 0, qPrintable(r.out));

    Child child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(server.clientEnvironment());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMP"), work.path() + QStringLiteral("/temp"));
    env.remove(QStringLiteral("SDL_AUDIODRIVER"));
    if (!driver.isEmpty())
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), driver);
    child.process.setProcessEnvironment(env);
    child.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.process.start(QStringLiteral(KIRELA_HOSTILE_CHILD), {folder, QStringLiteral("commands")});
    QVERIFY(child.process.waitForStarted());
    auto stopChild = qScopeGuard([&] {
        if (child.process.state() != QProcess::NotRunning) {
            child.process.kill();
            child.process.waitForFinished();
        }
    });
    QVERIFY2(child.waitForLine(QStringLiteral("BOARD 1"), 0, 30000), qPrintable(child.lines.join(u'\n')));

    // The syllable plays, and is heard at the sink.
    qsizetype mark = child.lines.size();
    child.send("press");
    QVERIFY2(child.waitForLine(QStringLiteral("PLAYED"), mark, 20000), qPrintable(child.lines.join(u'\n')));
    QVERIFY2(waitFor([&] { return heard(firstTake); }, 10000), "nothing reached the sink");
    QCOMPARE(server.streamApi(), stream);
    QVERIFY(!child.has(QStringLiteral("ALERT"), mark));

    // The server dies while it plays; the next press gives the alert.
    r = server.kill();
    QVERIFY2(r.status == 0, qPrintable(r.out));
    mark = child.lines.size();
    child.send("press");
    QVERIFY2(child.waitForLine(QStringLiteral("ALERT"), mark, 20000),
             qPrintable(QStringLiteral("no alert after the server died:\n") + child.lines.join(u'\n')));

    // Started again, the next press is heard.
    r = server.start();
    QVERIFY2(r.status == 0, qPrintable(r.out));
    const QString secondTake = work.path() + QStringLiteral("/second.raw");
    r = server.record(secondTake);
    QVERIFY2(r.status == 0, qPrintable(r.out));
    mark = child.lines.size();
    child.send("press");
    QVERIFY2(child.waitForLine(QStringLiteral("PLAYED"), mark, 20000),
             qPrintable(QStringLiteral("no sound after the server came back:\n") + child.lines.join(u'\n')));
    QVERIFY2(waitFor([&] { return heard(secondTake); }, 10000), "nothing reached the sink after the restart");

    // The program closes its windows and its device, and ends.
    mark = child.lines.size();
    child.send("quit");
    QVERIFY(child.waitForLine(QStringLiteral("DONE quit"), mark, 20000));
    QVERIFY(child.process.waitForFinished(20000));
    QCOMPARE(child.process.exitCode(), 3);
}

void TestSoundServer::pulseServerSaysWhichItIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("server");
    QTest::newRow("PipeWire's pulse server") << QStringLiteral("pipewire") << int(platform::PulseServer::PipeWire);
    QTest::newRow("PulseAudio") << QStringLiteral("pulseaudio") << int(platform::PulseServer::PulseAudio);
}

void TestSoundServer::pulseServerSaysWhichItIs()
{
    // The output's latency at SDL's pulse driver depends on the answer.
    QFETCH(QString, kind);
    QFETCH(int, server);
    const Result check = runServerTool({QStringLiteral("check"), kind});
    if (check.status != 0)
        QSKIP(qPrintable(kind + QStringLiteral(" is not installed: ") + check.out.trimmed()));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    Server running(work.path() + QStringLiteral("/server"));
    const Result r = running.start(kind);
    QVERIFY2(r.status == 0, qPrintable(r.out));

    // Asked with the environment a client of that server has.
    const QProcessEnvironment env = running.clientEnvironment();
    QHash<QString, QByteArray> saved;
    for (const QString &key : env.keys())
        saved.insert(key, qgetenv(qPrintable(key)));
    auto restore = qScopeGuard([&] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(qPrintable(it.key()));
            else
                qputenv(qPrintable(it.key()), it.value());
        }
    });
    for (const QString &key : env.keys())
        qputenv(qPrintable(key), env.value(key).toLocal8Bit());
    QCOMPARE(int(platform::askPulseServer(std::chrono::milliseconds(5000))), server);
}

void TestSoundServer::takeKeepsTheFirstFramesOfTheSpeech_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("PulseAudio, 0.6 s after the start") << QStringLiteral("pulseaudio") << 600;
    QTest::newRow("PulseAudio, 1.2 s after the start") << QStringLiteral("pulseaudio") << 1200;
    QTest::newRow("PipeWire, 0.6 s after the start") << QStringLiteral("pipewire") << 600;
}

void TestSoundServer::takeKeepsTheFirstFramesOfTheSpeech()
{
    // "Nagraj" starts the capture; the child speaks a little later, into
    // the server's virtual microphone. The take holds the syllable from its
    // first frame.
    QFETCH(QString, kind);
    QFETCH(int, delayMs);
    const Result check = runServerTool({QStringLiteral("check"), kind});
    if (check.status != 0)
        QSKIP(qPrintable(kind + QStringLiteral(" is not installed: ") + check.out.trimmed()));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    Server running(work.path() + QStringLiteral("/server"));
    Result r = running.start(kind);
    QVERIFY2(r.status == 0, qPrintable(r.out));

    const std::vector<float> spoken = spokenSyllable();
    QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
    clientEnv.insert(running.clientEnvironment());

    // The capture in this process, with that server's environment.
    const QProcessEnvironment env = running.clientEnvironment();
    QHash<QString, QByteArray> saved;
    for (const QString &key : env.keys() + QStringList{QStringLiteral("SDL_AUDIODRIVER")})
        saved.insert(key, qgetenv(qPrintable(key)));
    auto restore = qScopeGuard([&] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(qPrintable(it.key()));
            else
                qputenv(qPrintable(it.key()), it.value());
        }
    });
    for (const QString &key : env.keys())
        qputenv(qPrintable(key), env.value(key).toLocal8Bit());
    qunsetenv("SDL_AUDIODRIVER");

    // The child's voice, fed in real time from before "Nagraj" on: silence,
    // the syllable `delayMs` after the start, silence again. At PipeWire one
    // stream into the microphone's sink, a tenth of a second ahead; at
    // PulseAudio written into the pipe source's file, which keeps what
    // nobody reads yet for a third of a second at most (the rest is
    // dropped, as a microphone's sound is when nothing records).
    const bool pipe = kind == QLatin1String("pulseaudio");
    QProcess speaker;
    int fifo = -1;
    auto closeFifo = qScopeGuard([&] {
        if (fifo >= 0)
            ::close(fifo);
    });
    if (pipe) {
        fifo = ::open(QFile::encodeName(work.path() + QStringLiteral("/server/mic.fifo")).constData(),
                      O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY2(fifo >= 0, "the microphone's pipe cannot be opened");
    } else {
        speaker.setProcessEnvironment(clientEnv);
        speaker.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("kirela_mic"), QStringLiteral("--raw"),
                                                QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                                                QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=50")});
        QVERIFY(speaker.waitForStarted());
    }
    // Long enough for PipeWire's new stream to be running.
    const qint64 startAtMs = 1000;
    const qint64 speechAtMs = startAtMs + delayMs;
    const qint64 endMs = speechAtMs + qint64(spoken.size()) * 1000 / 48000 + 400;
    QElapsedTimer voice;
    voice.start();
    qint64 written = 0;
    auto feed = [&] {
        const qint64 ahead = pipe ? 0 : 100;
        const qint64 due = (voice.elapsed() + ahead) * 48;
        std::vector<float> chunk;
        for (; written < due; ++written) {
            const qint64 k = written - speechAtMs * 48;
            chunk.push_back(k >= 0 && k < qint64(spoken.size()) ? spoken[size_t(k)] : 0.0f);
        }
        if (chunk.empty())
            return;
        const auto bytes = qint64(chunk.size() * sizeof(float));
        if (pipe) {
            // A full pipe drops the block whole: nothing is cut in the middle.
            [[maybe_unused]] const ssize_t n = ::write(fifo, chunk.data(), size_t(bytes));
        } else {
            speaker.write(reinterpret_cast<const char *>(chunk.data()), bytes);
        }
    };
    platform::SoundCapture capture(48000, 48000 * 5);
    QSignalSpy done(&capture, &platform::SoundCapture::finished);
    while (voice.elapsed() < startAtMs) {
        feed();
        QTest::qWait(10);
    }
    QVERIFY(capture.start());
    while (voice.elapsed() < endMs) {
        feed();
        QTest::qWait(10);
    }
    // The microphone goes on until the take is over, as a real one does.
    capture.stop();
    QDeadlineTimer ending(10000);
    while (done.isEmpty() && !ending.hasExpired()) {
        feed();
        QTest::qWait(10);
    }
    if (!pipe) {
        speaker.closeWriteChannel();
        QVERIFY(speaker.waitForFinished(10000));
    }
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][0].value<platform::SoundCapture::Outcome>(), platform::SoundCapture::Outcome::Recorded);
    const auto take = done[0][1].value<std::vector<float>>();

    const qsizetype takeAt = onsetOf(take);
    const int inTake = takeAt < 0 ? 0 : framesAsSpoken(take, takeAt, spoken);
    qInfo("take: %zu frames, the syllable from %.1f ms, %d of its %zu frames as spoken", take.size(),
          takeAt * 1000.0 / 48000, inTake, spoken.size());
    QVERIFY2(takeAt >= 0, "nothing heard in the take");
    // Spoken after the start, as the child does.
    QVERIFY2(takeAt * 1000 / 48000 >= delayMs - 200, qPrintable(QString::number(takeAt)));
    QCOMPARE(inTake, int(spoken.size()));
}

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_sound_server.moc"
