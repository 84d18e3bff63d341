// A long run of presentations: 500 cycles of press, delayed playback, SPACE,
// replay and return, with the timers fired by hand, on the real sound output
// (SDL's dummy driver in the tests). Memory, open files and the pointer's
// display count must come back to where they were, and the menu must be
// usable at the end.

#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/pointer.h"
#include "platform/sound.h"
#include "platform/sound_job.h"
#include "support/fixture.h"
#include "support/process_memory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "support/sanitizers.h"
#ifdef KIRELA_ASAN
// From the sanitizer's allocator interface: the bytes allocated and not yet
// freed, freed memory in quarantine left out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using testsupport::centreOf;
using testsupport::openFiles;
using testsupport::pressAt;
using testsupport::residentBytes;

namespace {

constexpr int Cycles = 500;
constexpr int WarmUp = 50;

// Passes everything on to the program's own output and counts the
// playbacks and the alerts the player asks for.
class CountingOutput : public platform::SoundOutput {
public:
    explicit CountingOutput(platform::SoundOutput &real) : real_(real) {}
    void playRecording(const QString &recording, const QString &copyPath) override
    {
        ++plays;
        real_.playRecording(recording, copyPath);
    }
    void alert() override { ++alerts; }
    void hold() override { real_.hold(); }
    void release() override { real_.release(); }
    int plays = 0;
    int alerts = 0;

private:
    platform::SoundOutput &real_;
};

// The bytes the program has allocated and not freed.
qint64 heapInUse()
{
#ifdef KIRELA_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return testsupport::heapBytes();
#endif
}

struct Sample {
    qint64 rss;
    qint64 heap;
    int files;
};

Sample sample()
{
    return {residentBytes(), heapInUse(), openFiles()};
}

// The output at rest: no request on its way, no sound, the device closed
// and its thread ended, so no sound job is alive. Samples taken then hold
// nothing of the output's but what stays for the whole run.
bool settleOutput()
{
    platform::SdlSoundOutput &out = platform::sdlSoundOutput();
    if (!QTest::qWaitFor([&out] { return !out.busy() && !out.isOpen(); }, 30000))
        return false;
    out.settle();
    return platform::SoundJob::alive() == 0;
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void presentations();
};

void TestSoak::presentations()
{
    QTemporaryDir dir;
    const QStringList names = {
        QStringLiteral("ba.wav"), QStringLiteral("bo.wav"), QStringLiteral("ćma.wav"),
        QStringLiteral("dą.wav"), QStringLiteral("gę.wav"), QStringLiteral("ła.wav"),
        QStringLiteral("ma.wav"), QStringLiteral("śpi.wav"), QStringLiteral("źle.wav")};
    const QString folder = dir.path() + QStringLiteral("/Zasoby/Zasoby_1");
    QDir().mkpath(folder);
    // Half a second each, so that the device has real work to do.
    const QByteArray wav = testsupport::tinyWav(4000);
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }
    QDir(dir.path()).mkdir(QStringLiteral("temp"));
    qputenv("TEMP", QFile::encodeName(dir.path() + QStringLiteral("/temp")));

    CountingOutput output(platform::soundOutput());
    platform::setSoundOutput(&output);
    testsupport::MessageLog log;
    auto windows = std::make_unique<testsupport::Windows>(dir.path());
    showMainWindow();
    FOperacje->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
    QCOMPARE(platform::cursorCount(), 0);

    const auto tiles = FOperacje->tiles();
    platform::SoundJob::resetPeakAlive();
    Sample warm{};
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        if (cycle == WarmUp) {
            QVERIFY(settleOutput());
            warm = sample();
        }
        CaptionPanel *tile = tiles[cycle % 9];
        pressAt(centreOf(tile));
        QVERIFY2(FOperacje->PFull->isVisible(), qPrintable(QString::number(cycle)));
        QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
        FOperacje->board()->TimerOpozniaczTimer();
        FOperacje->board()->Timer1Timer();
        QVERIFY(FOperacje->BReplay->isVisible());
        QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
        QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
        FOperacje->board()->TimerBReplayTimer();
        QCOMPARE(platform::cursorCount(), 0);
        pressAt(centreOf(FOperacje->PFull));
        QVERIFY(!FOperacje->PFull->isVisible());
        QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
        QCoreApplication::processEvents();
    }
    // Compared at rest: no copy being made, no sound playing, the device
    // closed. However fast the presses came, no more than
    // SoundJobs::MaxAlive jobs were alive at once.
    QVERIFY(platform::SoundJob::peakAlive() <= platform::SoundJobs::MaxAlive);
    QVERIFY(settleOutput());
    const Sample end = sample();

    QCOMPARE(output.plays, 2 * Cycles);
    QCOMPARE(output.alerts, 0);
    QVERIFY(log.messages.isEmpty());
    QCOMPARE(platform::cursorCount(), 0);
    QVERIFY(FOperacje->Parametry->isEnabled());
    QVERIFY(FOperacje->OProgramie->isEnabled());
    QVERIFY(!FOperacje->board()->Timer1->isActive());
    QVERIFY(!FOperacje->board()->TimerBReplay->isActive());
    QVERIFY(!FOperacje->board()->TimerOpozniacz->isActive());
    QCOMPARE(FOperacje->board()->TilesUpper, Cycles % 2);

    qInfo("after %d cycles: resident %lld KiB -> %lld KiB, heap %lld KiB -> %lld KiB, "
          "open files %d -> %d",
          WarmUp, warm.rss / 1024, end.rss / 1024, warm.heap / 1024, end.heap / 1024,
          warm.files, end.files);
    QCOMPARE(end.files, warm.files);
    // The bound: with the output settled at both samples, nothing of a
    // cycle's may stay. Over 450 cycles and 900 playbacks, a lost recording
    // (8 KiB), a lost sound job's buffer (about 190 KiB) or a lost window
    // object a cycle adds 3.6 MiB at the least, while caches and worker
    // arenas move by about 1.5 MiB: 4 MiB tells them apart.
    QVERIFY2(end.heap - warm.heap < 4 * 1024 * 1024, "heap grows from cycle to cycle");
#ifndef KIRELA_ASAN
    QVERIFY2(end.rss - warm.rss < 8 * 1024 * 1024, "resident memory grows from cycle to cycle");
#else
    // AddressSanitizer keeps freed memory in quarantine, up to 256 MiB by
    // default, before it reuses it.
    QVERIFY2(end.rss - warm.rss < 320 * 1024 * 1024, "resident memory grows without bound");
#endif

    windows.reset();
    platform::setSoundOutput(nullptr);
    qunsetenv("TEMP");
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
