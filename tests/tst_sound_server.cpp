// The program's sound through a real sound server: PipeWire with
// wireplumber and pipewire-pulse, started in a private folder by
// tools/sound-server, playing into a null sink whose monitor is recorded.
// The server is killed while a syllable plays: the next press gives the
// alert. Started again, the press after gives the sound at the sink. Run
// with SDL's PipeWire driver, with its pulse driver, and with no driver
// named, where the program has SDL speak PipeWire's own protocol.

#include "platform/pulse_server.h"
#include "support/wav.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <functional>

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

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_sound_server.moc"
