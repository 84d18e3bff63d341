// The synthetic voice with a synthesiser that never answers: killed at its
// time limit or at a cancel, and never left running.

#include "recorder/synth.h"
#include "support/system_entries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <thread>

class TestSynth : public QObject {
    Q_OBJECT

private slots:
    void hungSynthesizerIsKilled_data();
    void hungSynthesizerIsKilled();
};

void TestSynth::hungSynthesizerIsKilled_data()
{
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("outcome");
    QTest::newRow("time limit") << 300 << false << int(recorder::Synthesis::Outcome::TimedOut);
    // A limit far beyond the test's patience: only the cancel ends it.
    QTest::newRow("cancelled") << 600000 << true << int(recorder::Synthesis::Outcome::Cancelled);
}

void TestSynth::hungSynthesizerIsKilled()
{
    QFETCH(int, limitMs);
    QFETCH(bool, cancel);
    QFETCH(int, outcome);
    // A fake espeak-ng that tells its process id and sleeps.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const QString fake = testsupport::makeSleepingProgram(dir.path(), QStringLiteral("espeak-ng"));
    QVERIFY(!fake.isEmpty());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + QFile::encodeName(QDir::listSeparator()) + path);
    QCOMPARE(recorder::synthProgram(), fake);

    // The synthesis runs here; for a cancel, a watcher raises the flag once
    // the synthesiser has told its id (it touches no Qt object).
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread watcher;
    if (cancel) {
        watcher = std::thread([&stop, &done, file = QFile::encodeName(pidFile).toStdString()] {
            std::error_code error;
            while (!done && !(std::filesystem::exists(file, error) && std::filesystem::file_size(file, error) > 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stop = true;
        });
    }
    const recorder::Synthesis result = recorder::synthesize(QStringLiteral("ma"), dir.path(), &stop, limitMs);
    done = true;
    if (watcher.joinable())
        watcher.join();
    qputenv("PATH", path);
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(result.samples.empty());
    QFile f(pidFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const qint64 pid = f.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    // Killed and reaped: no such process any more.
    QVERIFY(testsupport::processGone(pid));
    // Its temporary WAV file went with it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".synth")),
             QStringList{});
}

QTEST_GUILESS_MAIN(TestSynth)
#include "tst_synth.moc"
