// The sound player and what it stands on: the delay, the temporary copy and
// its failures, and the WAV decoding of the sound output. Playback goes to
// a recording output here; the real output is exercised in tst_sound_output.

#include "board/board.h"
#include "app/u_operacje.h"
#include "board/u_pudlo.h"
#include "platform/library_symbol.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/sound_decoder.h"
#include "platform/tempcopy.h"
#include "settings/u_parametry.h"
#include "support/wav.h"
#include "support/fixture.h"
#include "support/file_modes.h"
#include "support/linux_only.h"
#include "support/posix_facilities.h"
#include "support/process_view.h"
#include "support/recordings.h"
#include "support/system_entries.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

using testsupport::RecordingOutput;

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with a
// recording's bytes fails in both cases.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates what was there, and a short write counts as failure. The file is closed on
// return, so the caller may read or replace it at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

using testsupport::WithoutFileOwnerRight;

// The copy's path in `folder`, with the system's delimiter.
QString copyIn(const QString &folder)
{
    return folder + platform::PathDelimiter + QLatin1String(platform::TempCopyName);
}

} // namespace

// One set of windows serves the whole run, and each data row gets a fresh temporary folder and an
// emptied recording output. The tests drive the board's handlers directly and then read out_, the
// board's timers and the folder, so a row must not leave a timer running or a setting changed that
// init does not put back.
class TestSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void playback_data();
    void playback();
    void delayIsNeverEarly();
    void tempFolder_data();
    void tempFolder();
    void tempHeldByAnotherAccount();
    void copyFailure_data();
    void copyFailure();
    void plantedLinkIsReplaced_data();
    void plantedLinkIsReplaced();
    void decodeFormats_data();
    void decodeFormats();
    void decodeRefuses_data();
    void decodeRefuses();
    void decodeEdges_data();
    void decodeEdges();
    void deviceHeldForThePresentation();
    void idleProgramHasNoSound_data();
    void idleProgramHasNoSound();

private:
    // Lives for the whole run and holds the recordings and the folder the windows work on. What a
    // test adds here it has to remove itself.
    QTemporaryDir work_;
    std::unique_ptr<testsupport::MessageLog> log_;
    std::unique_ptr<testsupport::Windows> windows_;
    // Registered by address in initTestCase, so it is reset by assignment and never replaced by
    // another object.
    RecordingOutput out_;
    QString recA_, recB_;
    QString binary_; // the program itself
    // The bytes written to recA_ and recB_, kept to compare with the copies. wavB_ is the longer
    // one.
    QByteArray wavA_, wavB_;
    // Replaced before every row, with TEMP pointing at it. Files left in it go with it.
    std::unique_ptr<QTemporaryDir> temp_;
};

void TestSound::initTestCase()
{
    // Named before the windows change the working folder: a path without
    // a drive on Windows is taken on the working folder's drive.
    binary_ = QFileInfo(QStringLiteral(KIRELA_BINARY)).absoluteFilePath();
    testsupport::initApp();
    QVERIFY(work_.isValid());
    log_ = std::make_unique<testsupport::MessageLog>();
    // The recordings are written before the windows are built on the same folder.
    testsupport::writeRecordings(work_.filePath(QStringLiteral("Zasoby/Zasoby_1")),
                                 {QStringLiteral("ba.wav"), QStringLiteral("ma.wav")});
    windows_ = std::make_unique<testsupport::Windows>(work_.path());
    QVERIFY(FOperacje && FOperacje->board()->Player);

    // Two recordings of different lengths, the longer one second, so that
    // an overwrite that kept old bytes would show. Polish letters in the
    // name, too.
    QDir().mkpath(work_.filePath(QStringLiteral("nagrania")));
    recA_ = work_.filePath(QStringLiteral("nagrania/ką.wav"));
    recB_ = work_.filePath(QStringLiteral("nagrania/źdźbło.wav"));
    wavA_ = testsupport::tinyWav(40);
    wavB_ = testsupport::tinyWav(400);
    QVERIFY(writeFile(recA_, wavA_));
    QVERIFY(writeFile(recB_, wavB_));
    // From here on playbacks reach out_, which records them in place of a sound device.
    // cleanupTestCase takes it out again before this object goes.
    platform::setSoundOutput(&out_);
}

// Qt Test runs this before every data row, not just once a test function, so each row starts with
// no delay waiting, no recording chosen and Delayed off.
void TestSound::init()
{
    // Assigning keeps the address that was given to setSoundOutput while emptying the counts and
    // lists.
    out_ = RecordingOutput();
    // The new folder is made before the old one is deleted, so two rows in a row never share a
    // path and a stale copy cannot pass for a new one.
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    qputenv("TEMP", QFile::encodeName(temp_->path()));
    // Rows such as "delayed play only starts the delay" end with the timer still running. Without
    // the stop, it could fire during a later row and add a playback there.
    FOperacje->board()->TimerOpozniacz->stop();
    FOperacje->board()->Player->FileName.clear();
    FOperacje->board()->Player->Delayed = false;
}

// Runs after a failed row too, so the write right comes back even when a check stopped the test
// early. The folder itself is deleted only at the next init or with this object.
void TestSound::cleanup()
{
    // Leave a folder that a test made read-only removable again.
    if (temp_)
        QFile::setPermissions(temp_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(log_->messages.size(), 0); // the player never shows a message
}

// The output goes first because out_ is a member of this object. The log goes last, so it is still
// there while the windows are taken down.
void TestSound::cleanupTestCase()
{
    platform::setSoundOutput(nullptr);
    windows_.reset();
    log_.reset();
}

// Steps: "a"/"b" choose the recording, "delayed"/"now" set Delayed and call
// Play, "tick" is the sound delay's tick, "pause" lets 100 ms pass without
// the event loop.
void TestSound::playback_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("plays");
    QTest::addColumn<bool>("waiting");
    // Empty means that no copy may exist. Otherwise "a" or "b" names the recording whose bytes the
    // copy must hold.
    QTest::addColumn<QString>("copyHolds");
    // Upper bound in milliseconds for what is left of the delay; -1 leaves it unchecked.
    QTest::addColumn<int>("maxRemaining");

    QTest::newRow("delayed play only starts the delay")
        << QStringList{"a", "delayed"} << 0 << true << QString() << 1000;
    QTest::newRow("the tick plays the recording")
        << QStringList{"a", "delayed", "tick"} << 1 << false << QStringLiteral("a") << -1;
    // The name changes after Play but before the tick, so a player that kept the name from the
    // call to Play would copy "a" and fail.
    QTest::newRow("the tick plays the name held at the tick")
        << QStringList{"a", "delayed", "b", "tick"} << 1 << false << QStringLiteral("b") << -1;
    QTest::newRow("immediate play")
        << QStringList{"a", "now"} << 1 << false << QStringLiteral("a") << -1;
    QTest::newRow("a direct play cancels the waiting delay")
        << QStringList{"a", "delayed", "b", "now"} << 1 << false << QStringLiteral("b") << -1;
    // After a pause of 100 ms, about 900 of the 1000 ms are left. Had the second Play started the
    // interval again, nearly 1000 would remain, above the bound of 920.
    QTest::newRow("a second delayed play keeps the running interval")
        << QStringList{"a", "delayed", "pause", "delayed"} << 0 << true << QString() << 920;
    // The longer recording comes first. If the copy were overwritten without being cut, the tail
    // of "b" would follow "a" and the comparison of the bytes would fail.
    QTest::newRow("the next playback overwrites a longer copy")
        << QStringList{"b", "now", "a", "now"} << 2 << false << QStringLiteral("a") << -1;
}

// Carries out the steps in order and then compares the end state only. The tick is a direct call
// of the timer's handler, so no row has to wait out the second.
void TestSound::playback()
{
    QFETCH(QStringList, steps);
    QFETCH(int, plays);
    QFETCH(bool, waiting);
    QFETCH(QString, copyHolds);
    QFETCH(int, maxRemaining);

    TSoundPlayer &player = *FOperacje->board()->Player;
    for (const QString &step : steps) {
        if (step == QLatin1String("a"))
            player.FileName = recA_;
        else if (step == QLatin1String("b"))
            player.FileName = recB_;
        else if (step == QLatin1String("delayed") || step == QLatin1String("now")) {
            player.Delayed = step == QLatin1String("delayed");
            // Delayed is set at each Play step, so a "now" after a "delayed" changes the mode
            // while the first delay is still waiting.
            player.Play();
        } else if (step == QLatin1String("tick"))
            FOperacje->board()->TimerOpozniaczTimer();
        else if (step == QLatin1String("pause"))
            QThread::msleep(100);
    }

    QCOMPARE(out_.alerts, 0);
    QCOMPARE(out_.paths.size(), plays);
    QCOMPARE(FOperacje->board()->TimerOpozniacz->isActive(), waiting);
    // An inactive timer reports -1, which would pass this bound. The check of isActive just above
    // is what makes the number meaningful.
    if (maxRemaining >= 0)
        QVERIFY2(FOperacje->board()->TimerOpozniacz->remainingTime() <= maxRemaining,
                 qPrintable(QString::number(FOperacje->board()->TimerOpozniacz->remainingTime())));

    const QString copy = copyIn(temp_->path());
    // Rows that only start the delay end here: the copy must not be made before the tick.
    if (copyHolds.isEmpty()) {
        QVERIFY(!QFileInfo::exists(copy));
        return;
    }
    const QByteArray expected = copyHolds == QLatin1String("a") ? wavA_ : wavB_;
    for (const QString &p : out_.paths)
        QCOMPARE(p, copy);
    QCOMPARE(player.TempCopy, copy);
    QCOMPARE(out_.contents.last(), expected);
    QCOMPARE(readAll(copy), expected);
    // Where the folder's file system keeps modes, other accounts may neither read nor write the
    // copy. Elsewhere the bits say nothing, so they are not compared.
    if (testsupport::fileModesKept(temp_->path()))
        QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
}

// The one test that lets the delay's own timer fire through the event loop; the others call its
// handler by hand.
void TestSound::delayIsNeverEarly()
{
    // A coarse timer may fire up to 5% early.
    QCOMPARE(FOperacje->board()->TimerOpozniacz->timerType(), Qt::PreciseTimer);
    QCOMPARE(FOperacje->board()->TimerOpozniacz->interval(), 1000);

    FOperacje->board()->Player->FileName = recA_;
    FOperacje->board()->Player->Delayed = true;
    // Started before Play, so the time measured includes the whole delay and can only be longer
    // than it. A reading under 1000 ms therefore means that the timer fired early.
    QElapsedTimer clock;
    clock.start();
    FOperacje->board()->Player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(out_.paths.size(), 1, 5000);
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!FOperacje->board()->TimerOpozniacz->isActive());
}

// Which folder holds the copy, by environment. The shared system folder
// (TMPDIR here) is never used.
void TestSound::tempFolder_data()
{
    QTest::addColumn<QByteArray>("temp");    // "<unset>" removes the variable
    QTest::addColumn<QString>("runtime");    // own, missing, file, foreign, unset
    QTest::addColumn<QString>("expected");   // temp, runtime, cache

    // "<here>" leaves TEMP as init set it, at temp_. The rows then go down the chain: a TEMP that
    // is empty or unset gives way to the runtime folder, and a runtime folder that is missing, no
    // folder or not ours gives way to the cache.
    QTest::newRow("TEMP names the folder") << QByteArray("<here>") << QStringLiteral("own") << QStringLiteral("temp");
    QTest::newRow("TEMP empty: runtime folder") << QByteArray("") << QStringLiteral("own") << QStringLiteral("runtime");
    QTest::newRow("TEMP unset: runtime folder") << QByteArray("<unset>") << QStringLiteral("own") << QStringLiteral("runtime");
    QTest::newRow("runtime folder missing: cache") << QByteArray("<unset>") << QStringLiteral("missing") << QStringLiteral("cache");
    QTest::newRow("runtime names a file: cache") << QByteArray("<unset>") << QStringLiteral("file") << QStringLiteral("cache");
    QTest::newRow("runtime folder of another user: cache") << QByteArray("<unset>") << QStringLiteral("foreign") << QStringLiteral("cache");
    QTest::newRow("runtime unset: cache") << QByteArray("") << QStringLiteral("unset") << QStringLiteral("cache");
}

// Sets up one environment, asks the platform for the folder and then plays a recording. The answer
// and the place where the copy really lands must agree, and the folder in TMPDIR must stay empty.
void TestSound::tempFolder()
{
    QFETCH(QByteArray, temp);
    QFETCH(QString, runtime);
    QFETCH(QString, expected);
    // Only the row that expects TEMP itself applies to every system.
    if (expected != QLatin1String("temp"))
        KIRELA_LINUX_ONLY("the folders after TEMP are Linux's own: XDG_RUNTIME_DIR, XDG_CACHE_HOME");

    QTemporaryDir system, home;
    QVERIFY(system.isValid() && home.isValid());
    const QString runtimeDir = home.filePath(QStringLiteral("run"));
    const QString cacheHome = home.filePath(QStringLiteral("cache"));
    // For "missing" and "unset" nothing is made at this path. With "missing" the variable still
    // names it, with "unset" the variable is removed.
    if (runtime == QLatin1String("own") || runtime == QLatin1String("foreign"))
        QVERIFY(QDir().mkpath(runtimeDir));
    if (runtime == QLatin1String("file"))
        QVERIFY(writeFile(runtimeDir, "x"));
    if (runtime == QLatin1String("foreign")) {
        if (!testsupport::runsAsSuperuser())
            QSKIP("only the superuser can give a folder to another user");
        QVERIFY(testsupport::giveToNobody(runtimeDir));
    }

    // qgetenv returns an empty array both for an unset variable and for an empty one. The separate
    // list of flags lets the guard unset the first kind and write back the second.
    const QList<QByteArray> names{"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "TEMP"};
    QList<QByteArray> saved;
    QList<bool> had;
    for (const QByteArray &n : names) {
        had << qEnvironmentVariableIsSet(n.constData());
        saved << qgetenv(n.constData());
    }
    // A failed QCOMPARE returns from the function at once, so the variables are restored by a
    // guard. It is declared after the two folders and so runs before they are deleted.
    auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (had[i])
                qputenv(names[i].constData(), saved[i]);
            else
                qunsetenv(names[i].constData());
        }
    });
    // Set only after the QTemporaryDir objects exist, because on Unix they take their own place
    // from TMPDIR.
    qputenv("TMPDIR", QFile::encodeName(system.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    if (runtime == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    if (temp == "<unset>")
        qunsetenv("TEMP");
    else if (temp != "<here>")
        qputenv("TEMP", temp);

    QString folder;
    if (expected == QLatin1String("temp"))
        folder = temp_->path();
    else if (expected == QLatin1String("runtime"))
        folder = runtimeDir;
    else
        folder = cacheHome + QStringLiteral("/Kirela");
    const QString copy = copyIn(folder);
    QCOMPARE(platform::tempFolder(), folder);
    QCOMPARE(platform::tempCopyPath(), copy);
    // The test never makes the cache folder, so a successful stat shows that the calls above made
    // it, with every right for the owner and none for others.
    if (expected == QLatin1String("cache")) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    // Delayed is off since init, so Play copies and plays within this call.
    FOperacje->board()->Player->FileName = recA_;
    FOperacje->board()->Player->Play();

    QCOMPARE(FOperacje->board()->Player->TempCopy, copy);
    QCOMPARE(out_.paths, QStringList{copy});
    QCOMPARE(readAll(copy), wavA_);
    QVERIFY(QDir(system.path()).isEmpty());
}

// TEMP is a shared sticky folder (as /tmp is) where another account's copy
// holds the name: the new copy could not be renamed over it, so the copy
// goes to the next folder of the chain, at every press, with no alert.
void TestSound::tempHeldByAnotherAccount()
{
    KIRELA_LINUX_ONLY("a shared sticky folder, another account's file, setpriv and capabilities");
    if (!testsupport::runsAsSuperuser())
        QSKIP("only the superuser can leave a file of another account");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString shared = home.filePath(QStringLiteral("tmp"));
    const QString runtimeDir = home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(shared) && QDir().mkpath(runtimeDir));
    // QTemporaryDir gives its folder to the owner alone. The other account has to pass through it
    // to write its file in the shared folder.
    QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    // Shared and sticky, as /tmp is, and not ours.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // In a sticky folder a file may be renamed over by the file's owner, the folder's owner or a
    // privileged process. If the folder stayed ours, the rename would be allowed and the case
    // would not arise.
    QVERIFY(testsupport::giveToNobody(shared));
    const QString copyName = QString::fromLatin1(platform::TempCopyName);
    const QString theirs = shared + QLatin1Char('/') + copyName;
    const QString ours = runtimeDir + QLatin1Char('/') + copyName;
    // The file is written by a process of user 65534, so it belongs to another account from the
    // start. The path is passed as the shell's $0 rather than put in the script's text, so it
    // needs no quoting.
    QCOMPARE(QProcess::execute(QStringLiteral("setpriv"),
                               {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("printf theirs > \"$0\""), theirs}),
             0);
    QCOMPARE(QFileInfo(theirs).ownerId(), 65534U);

    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // TEMP needs no such care, since init sets it again before the next row.
    auto restore = qScopeGuard([&] {
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    });
    qputenv("TEMP", QFile::encodeName(shared));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));

    {
        // In this block the process may not act on other accounts' files as the superuser does.
        // The right is back when the block ends, which the check of tempFolder further down relies
        // on.
        WithoutFileOwnerRight asAnAccount;
        QVERIFY(asAnAccount.ok());
        // The fault itself: a copy made in the shared folder is refused.
        QCOMPARE(testsupport::copyRecording(recA_, theirs).status, platform::CopyStatus::DestFailed);
        QVERIFY(platform::copyNameHeldByAnother(shared));
        QCOMPARE(platform::tempFolder(), runtimeDir);

        // Two presses, so that the second one chooses the folder again and also has to replace our
        // own copy there.
        for (const QString &recording : {recA_, recB_}) {
            FOperacje->board()->Player->FileName = recording;
            FOperacje->board()->Player->Delayed = true;
            FOperacje->board()->Player->Play();
            FOperacje->board()->TimerOpozniaczTimer();
        }
        QCOMPARE(out_.alerts, 0);
        QCOMPARE(FOperacje->board()->Player->TempCopy, ours);
        // Both playbacks use the same path, so it is the contents, first wavA_ and then wavB_,
        // that show the second copy really replaced the first.
        QCOMPARE(out_.paths, QStringList({ours, ours}));
        QCOMPARE(out_.contents, QList<QByteArray>({wavA_, wavB_}));
    }
    // The other account's copy is left as it was, and nothing of ours
    // stays in the shared folder.
    QCOMPARE(readAll(theirs), QByteArray("theirs"));
    // Hidden entries are listed too, so a half-made file under a dot name would show up as well.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{copyName});
    // The superuser may replace it, so TEMP keeps the copy then; and so
    // does a sticky folder whose copy is our own.
    QCOMPARE(platform::tempFolder(), shared);
    // Written again by this process, the file is now ours, while the folder is still sticky and
    // still belongs to the other account.
    QVERIFY(QFile::remove(theirs));
    QVERIFY(writeFile(theirs, "ours"));
    {
        // Without the superuser's right, the file's owner alone decides the outcome: the same
        // folder was passed over above and is taken here.
        WithoutFileOwnerRight asAnAccount;
        QVERIFY(asAnAccount.ok());
        QCOMPARE(platform::tempFolder(), shared);
    }
}

// Each kind has a branch in copyFailure that breaks one thing before the playback. A kind with no
// branch there would play recA_ normally and fail on the count of alerts.
void TestSound::copyFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("recording missing") << QStringLiteral("missing");
    QTest::newRow("recording replaced by a FIFO") << QStringLiteral("fifo");
    QTest::newRow("temporary folder missing") << QStringLiteral("no folder");
    QTest::newRow("temporary folder not writable") << QStringLiteral("read-only");
    QTest::newRow("copy's name held by a folder") << QStringLiteral("name taken");
    QTest::newRow("recording over 256 MiB") << QStringLiteral("too large");
    QTest::newRow("no temporary folder at all") << QStringLiteral("no copy path");
}

// However the copy fails, the result must be the same: exactly one alert, nothing handed to the
// output, the delay over, and the temporary folder holding only what the test itself put there.
void TestSound::copyFailure()
{
    QFETCH(QString, kind);

    QString recording = recA_;
    const QString copyName = QString::fromLatin1(platform::TempCopyName);
    QStringList leftInTemp;
    if (kind == QLatin1String("missing")) {
        // A name in the fresh, empty temporary folder, so no such file exists.
        recording = temp_->filePath(QStringLiteral("gone.wav"));
    } else if (kind == QLatin1String("fifo")) {
        recording = work_.filePath(QStringLiteral("nagrania/fifo.wav"));
        KIRELA_LINUX_ONLY("a FIFO in a recording's place");
        // A pipe cannot be made under a name that is taken. An ordinary open of a pipe for reading
        // waits for a writer, and none comes here, so a player that opened it that way would hang
        // instead of raising the alert.
        QFile::remove(recording);
        QVERIFY(testsupport::makePipe(recording));
    } else if (kind == QLatin1String("no folder")) {
        // A TEMP that names a missing folder is expected to end in an alert. The chain of other
        // folders is for an empty or unset TEMP, or one where another account holds the copy's
        // name.
        qputenv("TEMP", QFile::encodeName(temp_->filePath(QStringLiteral("nie/ma"))));
    } else if (kind == QLatin1String("read-only")) {
        KIRELA_LINUX_ONLY("a folder that its POSIX mode makes read-only");
        if (testsupport::runsAsSuperuser())
            QSKIP("permissions do not bind the superuser");
        // Reading and entering stay allowed, so the folder can still be listed below. cleanup
        // gives the write right back.
        QVERIFY(QFile::setPermissions(temp_->path(), QFile::ReadOwner | QFile::ExeOwner));
    } else if (kind == QLatin1String("too large")) {
        // Sparse: it takes no room, and it is refused before any byte is
        // copied.
        recording = work_.filePath(QStringLiteral("nagrania/ogromny.wav"));
        QFile big(recording);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.write(testsupport::tinyWav()) > 0);
        // One byte over the limit, with a proper WAV header in front, so the size alone is the
        // reason for the refusal. The file is closed at the end of this branch, before the player
        // sees it.
        QVERIFY(big.resize(platform::MaxRecordingBytes + 1));
    } else if (kind == QLatin1String("no copy path")) {
        KIRELA_LINUX_ONLY("the folders after TEMP are Linux's own: XDG_RUNTIME_DIR, XDG_CACHE_HOME");
        // Every folder of the chain has to fail: TEMP and the runtime folder are empty, and under
        // /proc no folder can be made, not even by the superuser.
        qputenv("TEMP", "");
        qputenv("XDG_RUNTIME_DIR", "");
        qputenv("XDG_CACHE_HOME", "/proc/nie/ma");
    } else if (kind == QLatin1String("name taken")) {
        // A file cannot be renamed over a folder, and with "w" inside, the folder cannot be
        // removed as an empty one either. This is the one kind that leaves an entry to be expected
        // below.
        QVERIFY(QDir(temp_->path()).mkpath(copyName + QStringLiteral("/w")));
        leftInTemp << copyName;
    }

    // Through the delay: the tick's failed playback still ends the delay.
    FOperacje->board()->Player->FileName = recording;
    FOperacje->board()->Player->Delayed = true;
    FOperacje->board()->Player->Play();
    // The press itself shows no failure. The copy is tried only at the tick.
    QVERIFY(FOperacje->board()->TimerOpozniacz->isActive());
    FOperacje->board()->TimerOpozniaczTimer();

    QCOMPARE(out_.alerts, 1);
    QCOMPARE(out_.paths, QStringList());
    QVERIFY(!FOperacje->board()->TimerOpozniacz->isActive());
    // Nothing half-written stays behind.
    QCOMPARE(QDir(temp_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             leftInTemp);
    // These two lie in work_, which outlives the row. The other kinds leave their traces in temp_,
    // which is replaced.
    if (kind == QLatin1String("fifo") || kind == QLatin1String("too large"))
        QFile::remove(recording);
    if (kind == QLatin1String("no copy path")) {
        // With no folder to be had, the player's copy path must be empty and not the one of an
        // earlier playback.
        QCOMPARE(FOperacje->board()->Player->TempCopy, QString());
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
    }
}

void TestSound::plantedLinkIsReplaced_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to another file") << true;
    // A link to nothing is a case of its own: opening it for writing with creation would make a
    // new file at the far end.
    QTest::newRow("link to no file yet") << false;
}

// The copy's name is already a link out of the temporary folder. Playing must put a regular file
// in the link's place and leave the far end as it was, both when a file is there and when there is
// none.
void TestSound::plantedLinkIsReplaced()
{
    QFETCH(bool, targetExists);

    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    const QByteArray precious("not to be overwritten");
    if (targetExists)
        QVERIFY(writeFile(target, precious));
    const QString copy = copyIn(temp_->path());
    if (!testsupport::makeSymbolicLink(target, copy)) {
        KIRELA_LINUX_ONLY("a symbolic link, which this Windows does not make for an account");
        QFAIL("no symbolic link could be made");
    }

    FOperacje->board()->Player->FileName = recB_;
    FOperacje->board()->Player->Play();

    QCOMPARE(out_.alerts, 0);
    QCOMPARE(out_.paths, QStringList{copy});
    QVERIFY(!QFileInfo(copy).isSymLink());
    QCOMPARE(readAll(copy), wavB_);
    if (targetExists)
        QCOMPARE(readAll(target), precious);
    else
        QVERIFY(!QFileInfo::exists(target));
    // One entry only: the copy replaced the link, and no helper file is left beside it.
    QCOMPARE(QDir(temp_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QString::fromLatin1(platform::TempCopyName)});
}

namespace {

QByteArray repeat(const QByteArray &frame, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(frame);
    return out;
}

// Low byte first, as WAV stores numbers: le(16384, 2) is 0x4000 and gives the bytes 00 40. `bytes`
// may be 4 at most, since a 32-bit value cannot be shifted by 32; a 64-bit value is passed as two
// halves.
QByteArray le(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

// A recording written by libsndfile: `frames` frames at a steady `level`.
QByteArray sndfileImage(int format, int channels, int rate, int frames, double level)
{
    // One value for each sample, not each frame: 4000 stereo frames would need 8000 values.
    return testsupport::sndfileImage(format, channels, rate,
                                  std::vector<double>(size_t(frames) * size_t(channels), level));
}

// fmt extension for Microsoft ADPCM with the seven standard coefficient pairs.
QByteArray msAdpcmExtra(int samplesPerBlock)
{
    QByteArray x;
    // The bytes that follow this field: 2 for the samples per block, 2 for the number of pairs and
    // 7 * 4 for the pairs, 32 in all.
    testsupport::put16(x, 32);
    testsupport::put16(x, quint16(samplesPerBlock));
    testsupport::put16(x, 7);
    const int coef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    for (const auto &c : coef) {
        // The cast by way of qint16 keeps the sign in two's complement: -256 becomes 0xFF00.
        testsupport::put16(x, quint16(qint16(c[0])));
        testsupport::put16(x, quint16(qint16(c[1])));
    }
    return x;
}

} // namespace

// Every WAV kind the reader knows, decoded for a float stereo 48 kHz device.
// A steady level in the file must come out at that level, with the length
// scaled to the device's rate and nothing cut from the end.
void TestSound::decodeFormats_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("level");

    const int n = 4000;
    // 8-bit WAV samples are unsigned with silence at 128, so 192 is (192 - 128) / 128 = 0.5. The
    // wider formats are signed: 16384 / 32768 is the same level.
    QTest::newRow("8-bit mono 8 kHz") << testsupport::wav(1, 1, 8000, 8, 1, repeat(le(192, 1), n)) << n << 8000 << 0.5;
    QTest::newRow("16-bit mono 44.1 kHz") << testsupport::wav(1, 1, 44100, 16, 2, repeat(le(16384, 2), n)) << n << 44100 << 0.5;
    QTest::newRow("16-bit stereo 22.05 kHz") << testsupport::wav(1, 2, 22050, 16, 4, repeat(le(16384, 2) + le(16384, 2), n)) << n << 22050 << 0.5;
    QTest::newRow("24-bit mono 96 kHz") << testsupport::wav(1, 1, 96000, 24, 3, repeat(le(0x400000, 3), n)) << n << 96000 << 0.5;
    QTest::newRow("32-bit stereo 48 kHz") << testsupport::wav(1, 2, 48000, 32, 8, repeat(le(0x40000000, 4) + le(0x40000000, 4), n)) << n << 48000 << 0.5;
    float half = 0.5f;
    quint32 halfBits;
    std::memcpy(&halfBits, &half, 4);
    QTest::newRow("float mono 16 kHz") << testsupport::wav(3, 1, 16000, 32, 4, repeat(le(halfBits, 4), n)) << n << 16000 << 0.5;
    QByteArray extensible;
    // 22 bytes follow: 2 for the valid bits, 4 for the speaker mask and 16 for the sub-format.
    testsupport::put16(extensible, 22);
    testsupport::put16(extensible, 16);
    testsupport::put32(extensible, 3); // front left and right
    extensible.append(QByteArray::fromHex("0100000000001000800000aa00389b71")); // PCM sub-format
    QTest::newRow("extensible 16-bit stereo 32 kHz") << testsupport::wav(0xFFFE, 2, 32000, 16, 4, repeat(le(16384, 2) + le(16384, 2), n), extensible) << n << 32000 << 0.5;
    double halfDouble = 0.5;
    quint64 halfDoubleBits;
    std::memcpy(&halfDoubleBits, &halfDouble, 8);
    // The repeated piece is one 8-byte sample, low half first, and a stereo frame has two of them,
    // hence 2 * n pieces for n frames.
    QTest::newRow("64-bit float stereo 44.1 kHz") << testsupport::wav(3, 2, 44100, 64, 16, repeat(le(quint32(halfDoubleBits), 4) + le(quint32(halfDoubleBits >> 32), 4), 2 * n)) << n << 44100 << 0.5;
    QTest::newRow("1 s, 16-bit mono 44.1 kHz") << testsupport::wav(1, 1, 44100, 16, 2, repeat(le(16384, 2), 44100)) << 44100 << 44100 << 0.5;
    QTest::newRow("RF64 16-bit mono 48 kHz") << sndfileImage(SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 48000, n, 0.5) << n << 48000 << 0.5;
    // Lossy: the level is not kept exactly; the writer ends with one more
    // whole block of 320 frames.
    QTest::newRow("GSM 6.10 mono 8 kHz") << sndfileImage(SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 8000, 0.3) << 8320 << 8000 << -1.0;
    // Both companded rows use the code of the largest positive value: 0x80 stands for 32124 in
    // mu-law and 0xAA for 32256 in A-law, so they also come near full scale.
    QTest::newRow("mu-law mono 8 kHz") << testsupport::wav(7, 1, 8000, 8, 1, repeat(le(0x80, 1), n)) << n << 8000 << 32124.0 / 32768;
    QTest::newRow("A-law mono 8 kHz") << testsupport::wav(6, 1, 8000, 8, 1, repeat(le(0xAA, 1), n)) << n << 8000 << 32256.0 / 32768;

    // ADPCM blocks of silence: a block header (predictor, delta, two
    // samples; or sample and step index) and zero nibbles.
    const int blocks = 8;
    {
        // The 7-byte header already carries two samples, and each further byte carries two more: 2
        // + 249 * 2 = 500 a block, 4000 frames in 8 blocks.
        const int align = 256, perBlock = 2 + (align - 7) * 2;
        QByteArray block = le(0, 1) + le(16, 2) + le(0, 2) + le(0, 2) + QByteArray(align - 7, '\0');
        QTest::newRow("MS ADPCM mono 22.05 kHz")
            << testsupport::wav(2, 1, 22050, 4, align, repeat(block, blocks), msAdpcmExtra(perBlock))
            << blocks * perBlock << 22050 << 0.0;
    }
    {
        // The header takes 4 bytes a channel and carries one frame. After it a frame is two 4-bit
        // samples, so one byte: 1 + 504 = 505 a block, 4040 frames in 8 blocks.
        const int align = 512, perBlock = 1 + (align - 8) * 8 / 8;
        QByteArray extra;
        testsupport::put16(extra, 2);
        testsupport::put16(extra, quint16(perBlock));
        QByteArray block = le(0, 2) + le(0, 2) + le(0, 2) + le(0, 2) + QByteArray(align - 8, '\0');
        QTest::newRow("IMA ADPCM stereo 44.1 kHz")
            << testsupport::wav(0x11, 2, 44100, 4, align, repeat(block, blocks), extra)
            << blocks * perBlock << 44100 << 0.0;
    }
}

// Decodes the whole file for one device format, then checks the length, the level at three points,
// that both channels agree, and the range of every sample.
void TestSound::decodeFormats()
{
    QFETCH(QByteArray, wav);
    QFETCH(int, frames);
    QFETCH(int, rate);
    QFETCH(double, level);

    const platform::SoundTarget device{48000, 2};
    platform::SoundDecoder::Status status{};
    const auto pcm = testsupport::decodeAll(wav.constData(), size_t(wav.size()), device, &status);
    QVERIFY(pcm.has_value());
    QCOMPARE(status, platform::SoundDecoder::Status::Ok);
    QCOMPARE(pcm->size() % 2, size_t(0));
    const qint64 got = qint64(pcm->size() / 2);
    // The length scales with the rates: 4000 frames at 8000 Hz become 24000, at 96000 Hz 2000.
    // Where the division is not even, as with 44100 Hz, one frame either way is allowed.
    const qint64 expected = std::llround(double(frames) * device.rate / rate);
    QVERIFY2(std::abs(got - expected) <= 1,
             qPrintable(QStringLiteral("%1 frames, expected %2").arg(got).arg(expected)));

    const float *f = pcm->data();
    // The points lie well inside the sound, away from its start and end. A negative level, used
    // for the lossy GSM row, skips the comparison of the level but not that of the channels.
    for (qint64 i : {got / 4, got / 2, got * 3 / 4}) {
        if (level >= 0)
            QVERIFY2(std::abs(f[2 * i] - level) < 0.01, qPrintable(QString::number(f[2 * i])));
        // Mono must reach both sides, and the stereo rows carry the same value in both channels,
        // so right equals left in every row.
        QCOMPARE(f[2 * i + 1], f[2 * i]);
    }
    QVERIFY(std::all_of(pcm->begin(), pcm->end(), [](float v) { return std::isfinite(v) && std::abs(v) <= 1.0f; }));
}

// Headers the player refuses at once, and data that are no WAV recording.
void TestSound::decodeRefuses_data()
{
    using S = platform::SoundDecoder::Status;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    const QByteArray pcm(400, '\x10');
    QTest::newRow("empty") << QByteArray() << int(S::NotWav);
    QTest::newRow("text") << QByteArray("to nie jest plik dźwiękowy, tylko tekst") << int(S::NotWav);
    // A plain header is 44 bytes long, so 30 bytes end in the middle of the format chunk.
    QTest::newRow("header cut short") << testsupport::tinyWav().left(30) << int(S::NotWav);
    QTest::newRow("unknown encoding") << testsupport::wav(0x55, 1, 8000, 8, 1, QByteArray(100, 'x')) << int(S::NotWav);
    QTest::newRow("1 Hz") << testsupport::wav(1, 1, 1, 16, 2, pcm) << int(S::BadRate);
    // 999 and 384001 lie just outside the accepted rates. decodeEdges takes 1000 and 384000, and
    // likewise 8 channels where 9 are refused here.
    QTest::newRow("999 Hz") << testsupport::wav(1, 1, 999, 16, 2, pcm) << int(S::BadRate);
    QTest::newRow("384001 Hz") << testsupport::wav(1, 1, 384001, 16, 2, pcm) << int(S::BadRate);
    QTest::newRow("9 channels") << testsupport::wav(1, 9, 8000, 16, 18, QByteArray(18 * 20, '\x10')) << int(S::TooManyChannels);
    // libsndfile can read AIFF by itself, so the refusal has to come from the decoder's own check
    // for WAV.
    QTest::newRow("AIFF, not WAV") << sndfileImage(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, 800, 0.5) << int(S::NotWav);
}

void TestSound::decodeRefuses()
{
    using S = platform::SoundDecoder::Status;
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    // Starts as Ok, which no row expects, so a refusal that failed to set the status would be
    // noticed.
    S got = S::Ok;
    QVERIFY(!testsupport::decodeAll(data.constData(), size_t(data.size()), {48000, 2}, &got).has_value());
    QCOMPARE(int(got), status);
}

// The bounds themselves are accepted; a header that claims more data than
// the file holds plays what is there.
void TestSound::decodeEdges_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("frames"); // at 48 kHz
    // 100 frames at 1000 Hz last a tenth of a second, which is 4800 frames at 48 kHz. In the next
    // row, 3840 frames at 384000 Hz last a hundredth, so 480.
    QTest::newRow("1000 Hz") << testsupport::wav(1, 1, 1000, 16, 2, QByteArray(2 * 100, '\x10')) << qint64(4800);
    QTest::newRow("384000 Hz") << testsupport::wav(1, 1, 384000, 16, 2, QByteArray(2 * 3840, '\x10')) << qint64(480);
    QTest::newRow("8 channels") << testsupport::wav(1, 8, 48000, 16, 16, QByteArray(16 * 480, '\x10')) << qint64(480);
    QByteArray claims4GiB = testsupport::wav(1, 1, 48000, 16, 2, QByteArray(2 * 480, '\x10'));
    // In a plain 44-byte header the size of the data chunk is at offset 40. The bytes read low
    // first as 0xFFFFFFF0, just under 4 GiB, while only 480 frames follow.
    claims4GiB.replace(40, 4, QByteArray("\xf0\xff\xff\xff", 4));
    QTest::newRow("data chunk claims 4 GiB") << claims4GiB << qint64(480);
    // The header still announces 960 frames, but the file is cut after 480 of them.
    QTest::newRow("cut short in the data") << testsupport::wav(1, 1, 48000, 16, 2, QByteArray(2 * 960, '\x10')).left(44 + 2 * 480) << qint64(480);
    // A recording with no samples is no error: decoding succeeds with zero frames.
    QTest::newRow("no data") << testsupport::wav(1, 1, 48000, 16, 2, QByteArray()) << qint64(0);
}

void TestSound::decodeEdges()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, frames);
    const auto pcm = testsupport::decodeAll(data.constData(), size_t(data.size()), {48000, 2});
    QVERIFY(pcm.has_value());
    // The size is made signed before the subtraction. As unsigned numbers, a result shorter than
    // expected would wrap to a huge difference.
    QVERIFY2(std::abs(qint64(pcm->size() / 2) - frames) <= 1, qPrintable(QString::number(pcm->size() / 2)));
}

// The device is held open from a press on a tile until the board is back,
// and not at all with the voice off.
void TestSound::deviceHeldForThePresentation()
{
    // Both passes run within one call of the test, so init does not come between them and the
    // output is emptied by hand.
    for (bool voiceOff : {false, true}) {
        out_ = RecordingOutput();
        FParametry->CBNoGlos->setChecked(voiceOff);
        FOperacje->board()->P1MouseDown(FOperacje->P1, Qt::LeftButton);
        // Opened once the syllable's frame is out (or the frame's wait ends).
        QVERIFY(!out_.held);
        FOperacje->board()->TimerFrameWaitTimer();
        QCOMPARE(out_.held, !voiceOff);
        if (!voiceOff) {
            // The sound plays while the device is already held.
            FOperacje->board()->TimerOpozniaczTimer();
            QCOMPARE(out_.paths.size(), 1);
        }
        FOperacje->board()->Timer1Timer();
        QCOMPARE(out_.held, !voiceOff);
        QCOMPARE(out_.releases, 0);
        // The press that brings the board back does not release the device yet. That happens when
        // the wait for the frame ends, as with the opening.
        FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
        QCOMPARE(out_.releases, 0);
        FOperacje->board()->TimerFrameWaitTimer();
        QVERIFY(!out_.held);
        // Counted in both passes: with the voice off the device was never held, yet release is
        // still called once.
        QCOMPARE(out_.releases, 1);
    }
    // The settings window is shared by all tests, so the voice goes back on for those that follow.
    FParametry->CBNoGlos->setChecked(false);
}

// The real program with a working, a missing and the default audio driver:
// it starts and keeps running, prints nothing about the sound system, and
// ends on SIGTERM. Idle, it has not even loaded SDL, and runs no audio
// thread.
void TestSound::idleProgramHasNoSound_data()
{
    QTest::addColumn<QString>("driver"); // empty: the default choice
    QTest::newRow("dummy driver") << QStringLiteral("dummy");
    QTest::newRow("no such driver") << QStringLiteral("nosuch");
    QTest::newRow("default driver") << QString();
}

void TestSound::idleProgramHasNoSound()
{
    QFETCH(QString, driver);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A value inherited from the test's own environment would otherwise decide the driver, so the
    // default case has to remove it.
    if (driver.isEmpty())
        env.remove(QStringLiteral("SDL_AUDIODRIVER"));
    else
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), driver);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work_.path());
    // The working folder was just changed for the program, which is why the path to it has to be
    // absolute.
    program.start(binary_, QStringList());
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));

    // Long enough for the window to show.
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);
    // Any check that fails from here on returns at once; the guard then ends the program and waits
    // for it.
    auto ended = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });
    const QByteArray maps = testsupport::loadedLibraries(program.processId());
    // An empty list would satisfy every "does not contain" check below without showing anything.
    // The list of threads is checked in the same way.
    QVERIFY(!maps.isEmpty());
    QVERIFY(!maps.contains("libSDL2"));
    QVERIFY(!maps.contains(platform::SdlLibraryName));
    // Nor the decoder's library and its codecs: nothing is decoded yet.
    QVERIFY(!maps.contains("libsndfile"));
    const QList<QByteArray> tasks = testsupport::threadNames(program.processId());
    QVERIFY(!tasks.isEmpty());
    for (const QByteArray &name : tasks)
        QVERIFY2(!name.startsWith("SDL"), name.constData());

    // What is left is the end on SIGTERM.
    KIRELA_LINUX_ONLY("the program's end on SIGTERM (its libraries and threads are checked above)");
    // The program is now to end by the signal alone. Should it not end within the time allowed,
    // QProcess kills it when it is destroyed.
    ended.dismiss();
    program.terminate();
    QVERIFY2(program.waitForFinished(10000), "the program ignored SIGTERM");
    // Qt reports CrashExit for a process that a signal ended, so this shows that SIGTERM itself
    // stopped the program rather than a normal return from main.
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    // Read after the end, so it covers all that the program wrote to its error output from start
    // to finish.
    const QByteArray err = program.readAllStandardError();
    QVERIFY2(!err.contains("ALSA") && !err.contains("SDL"), err.constData());
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
