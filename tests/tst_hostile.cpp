// Hostile syllable folders: the real program (scan, board, player on SDL's
// dummy driver) runs in a child process on each prepared folder, presses
// every tile and plays it. Each row asserts that the child neither crashes
// nor hangs (a deadline), that its memory stays bounded, what it shows and
// plays, and that the folder is byte for byte what it was (or what the row
// itself made of it).

#include "support/fixture.h"
#include "support/hostile_folder.h"
#include "support/linux_only.h"
#include "support/posix_facilities.h"
#include "support/process.h"
#include "support/system_entries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/sanitizers.h"

namespace {

#ifdef KIRELA_ASAN
// The sanitizer's shadow memory and quarantine come on top.
constexpr long PeakBoundKb = 768 * 1024;
#else
// The 300 MiB file of the "sparse over the bound" row is 307200 kB against 196608 kB here, so a
// child that read it whole into memory would fail the peak check.
constexpr long PeakBoundKb = 192 * 1024;
#endif
// Time allowed to one child, and so to one row; a child still running after it is reported as
// hanging.
constexpr int DeadlineMs = 90000;

using Snapshot = testsupport::FolderSnapshot;

Snapshot snapshot(const QString &folder)
{
    return testsupport::folderSnapshot(folder);
}

// A file that cannot be opened gives an empty array, which prepare() takes as a failed setup, so a
// missing corpus file fails its row instead of being played as an empty sound.
QByteArray sourceFile(const char *relative)
{
    QFile f(QStringLiteral(KIRELA_SOURCE_DIR "/") + QLatin1String(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the folder for a row; returns false when the row cannot be set up.
bool prepare(const QString &row, const QByteArray &folder)
{
    const QByteArray wav = testsupport::tinyWav();
    auto put = [&](const QByteArray &name, const QByteArray &content) {
        return testsupport::writeNewFile(folder + '/' + name, content);
    };
    // The bytes ff and fe occur nowhere in valid UTF-8, so the second name cannot be decoded.
    // Names stay QByteArray throughout because a QString could not carry them.
    if (row == QLatin1String("not UTF-8"))
        return put("ba.wav", wav) && put("b\xff\xfe.wav", wav);
    if (row == QLatin1String("newline and tab"))
        return put("b\na.wav", wav) && put("t\ta.wav", wav);
    // Both names are exactly 255 bytes, the usual limit for one name on Linux: 251 + 4 for ".wav",
    // and 125 letters of two bytes each + 5 for "a.wav". The second is far shorter in characters
    // than in bytes.
    if (row == QLatin1String("255 bytes"))
        return put(QByteArray(251, 'a') + ".wav", wav)
            && put(QString(125, QChar(0x17C)).toUtf8() + "a.wav", wav);
    // The two names look the same but differ in bytes, composed letters against letters with
    // combining accents. They must stay two files and give two tiles.
    if (row == QLatin1String("NFC and NFD"))
        return put(QStringLiteral("ść.wav").toUtf8(), wav)
            && put(QStringLiteral("s\u0301c\u0301.wav").toUtf8(), wav);
    // The target comes first, then the link. One link points to itself and two point to each
    // other, so none leads to a file and only ba.wav is expected on the board.
    if (row == QLatin1String("link loop"))
        return put("ba.wav", wav) && testsupport::makeSymbolicLinkByBytes("pe.wav", folder + "/pe.wav")
            && testsupport::makeSymbolicLinkByBytes("to.wav", folder + "/ko.wav")
            && testsupport::makeSymbolicLinkByBytes("ko.wav", folder + "/to.wav");
    // Reading either device never reaches an end, so a child that loaded one as a sound would run
    // into the memory bound or the deadline.
    if (row == QLatin1String("device links"))
        return put("ba.wav", wav) && testsupport::makeSymbolicLinkByBytes("/dev/zero", folder + "/ze.wav")
            && testsupport::makeSymbolicLinkByBytes("/dev/urandom", folder + "/lo.wav");
    // Opening a FIFO to read normally blocks until something opens it to write, and nothing here
    // does; a child that tried would hang.
    if (row == QLatin1String("FIFO"))
        return put("ba.wav", wav) && testsupport::makePipeByBytes(folder + "/fi.wav");
    // Mode 0 leaves the name visible in the listing but the content closed, hence two tiles, one
    // sound and one alert.
    if (row == QLatin1String("unreadable"))
        return put("ba.wav", wav) && put("bo.wav", wav) && testsupport::setMode(folder + "/ba.wav", 0);
    if (row == QLatin1String("removed before playback")
        || row == QLatin1String("replaced before playback"))
        return put("ba.wav", wav);
    if (row == QLatin1String("sparse over the bound")) {
        if (!put("du.wav", wav))
            return false;
        return testsupport::setFileSize(folder + "/du.wav", qint64(300) << 20);
    }
    // In the standard WAV header the sample rate is at offset 24 and the bytes per second at 28,
    // both little-endian: 1 and 2 here. Four bytes replace four, so the later offsets do not move.
    if (row == QLatin1String("1 Hz header")) {
        QByteArray one = wav;
        const char rate[4] = {1, 0, 0, 0}, bytes[4] = {2, 0, 0, 0};
        one.replace(24, 4, rate, 4);
        one.replace(28, 4, bytes, 4);
        return put("ba.wav", one);
    }
    if (row == QLatin1String("64-bit float and GSM")) {
        const QByteArray f64 = sourceFile("tests/fuzz/corpus/decode/float64_22k.wav");
        const QByteArray gsm = sourceFile("tests/fuzz/corpus/decode/gsm_8k.wav");
        return !f64.isEmpty() && !gsm.isEmpty() && put("fl.wav", f64) && put("gs.wav", gsm);
    }
    if (row == QLatin1String("100 000 files")) {
        // Hard links to a few files (a file takes some 65 000 links at most).
        for (int i = 0; i < 100000; ++i) {
            // The first name of each block of 25000 is a real file and the rest link to it: for i
            // = 30000, 30000 - 5000 gives s025000.wav. That makes four files of 25000 names each,
            // well under the limit on links.
            const QByteArray name = "s" + QByteArray::number(i).rightJustified(6, '0') + ".wav";
            const QByteArray first = "s" + QByteArray::number(i - i % 25000).rightJustified(6, '0') + ".wav";
            if (i % 25000 == 0 ? !put(name, wav)
                               : !testsupport::makeHardLink(folder + '/' + first, folder + '/' + name))
                return false;
        }
        return true;
    }
    if (row == QLatin1String("folder removed while running"))
        return put("ba.wav", wav) && put("bo.wav", wav);
    // A row added to folder_data() without a branch here fails at its setup.
    return false;
}

} // namespace

// Qt Test calls folder() once for each row that folder_data() adds.
class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void folder_data();
    void folder();
};

// The row names are also keys: prepare() and folder() compare them as text, so a renamed row must
// be renamed there too.
void TestHostile::folder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("exitCode");   // 0: stopped at a bad name; 3: ran to the end
    QTest::addColumn<QString>("message"); // the start of the one message, or none
    // -1 stands for a child that reports no board at all, the value folder() starts from.
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("played");     // -1: each tile either plays or alerts
    // Not compared when played is -1; then only the sum of sounds and alerts must equal the tiles.
    QTest::addColumn<int>("alerts");

    const QString none;
    QTest::newRow("not UTF-8") << none << 0 << QStringLiteral("Nazwa pliku nie jest zapisana w UTF-8 :") << -1 << 0 << 0;
    QTest::newRow("newline and tab") << none << 3 << none << 2 << 2 << 0;
    QTest::newRow("255 bytes") << none << 3 << none << 2 << 2 << 0;
    QTest::newRow("NFC and NFD") << none << 3 << none << 2 << 2 << 0;
    QTest::newRow("link loop") << none << 3 << none << 1 << 1 << 0;
    QTest::newRow("device links") << none << 3 << none << 1 << 1 << 0;
    QTest::newRow("FIFO") << none << 3 << none << 1 << 1 << 0;
    QTest::newRow("unreadable") << none << 3 << none << 2 << 1 << 1;
    QTest::newRow("removed before playback") << QStringLiteral("remove") << 3 << none << 1 << 0 << 1;
    QTest::newRow("replaced before playback") << QStringLiteral("replace") << 3 << none << 1 << 1 << 0;
    QTest::newRow("sparse over the bound") << none << 3 << none << 1 << 0 << 1;
    QTest::newRow("1 Hz header") << none << 3 << none << 1 << -1 << -1;
    QTest::newRow("64-bit float and GSM") << none << 3 << none << 2 << -1 << -1;
    QTest::newRow("100 000 files") << none << 3 << QStringLiteral("Bieżący katalog zawiera więcej niż 9 plików typu .wav") << 9 << 9 << 0;
    QTest::newRow("folder removed while running") << QStringLiteral("remove-folder") << 3 << none << 2 << 0 << 2;
}

void TestHostile::folder()
{
    QFETCH(QString, action);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(int, tiles);
    QFETCH(int, played);
    QFETCH(int, alerts);
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    if (row == QLatin1String("not UTF-8"))
        KIRELA_LINUX_ONLY("a name in bytes that are not UTF-8");
    if (row == QLatin1String("newline and tab"))
        KIRELA_LINUX_ONLY("a newline and a tab in names, which Windows refuses");
    if (row == QLatin1String("link loop") || row == QLatin1String("device links"))
        KIRELA_LINUX_ONLY("symbolic links, to each other and to /dev");
    if (row == QLatin1String("FIFO"))
        KIRELA_LINUX_ONLY("a FIFO in the folder");
    if (row == QLatin1String("unreadable"))
        KIRELA_LINUX_ONLY("a file barred by its POSIX mode, the program run through setpriv");
    if (row == QLatin1String("100 000 files"))
        KIRELA_LINUX_ONLY("100 000 names in one folder: wine looks for each new name among all the "
                          "others without regard to case, and takes far longer than the test may");

    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/Zasoby/Zasoby_1");
    // Beside Zasoby, not in it, so that temporary files of the child do not show up in the
    // snapshots.
    const QString temp = work.path() + QStringLiteral("/temp");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(prepare(row, QFile::encodeName(folder)));
    // Taken after prepare() and before the child starts. It covers the parent folder, so a file
    // left next to Zasoby_1 counts as a change too, and its keys begin with "Zasoby_1/".
    const Snapshot before = snapshot(work.path() + QStringLiteral("/Zasoby"));

    QStringList command = {QStringLiteral(KIRELA_HOSTILE_CHILD), work.path()};
    if (!action.isEmpty())
        command << action;
    if (row == QLatin1String("unreadable") && testsupport::runsAsSuperuser()) {
        // Root reads any file: the program runs as an ordinary user.
        for (const QString &d : {work.path(), work.path() + QStringLiteral("/Zasoby"), folder})
            QVERIFY(testsupport::setMode(QFile::encodeName(d), 0755));
        QVERIFY(testsupport::setMode(QFile::encodeName(temp), 0777));
        // The "--" ends setpriv's own options; what follows is the program and its arguments.
        command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral("--")}
            + command;
        command.prepend(QStringLiteral("setpriv"));
    }

    testsupport::ProcessOptions options;
    options.environment.insert(QStringLiteral("TEMP"), temp);
    options.timeoutMs = DeadlineMs;
    options.forwardErrors = true;
    QElapsedTimer clock;
    clock.start();
    // Takes either the child or setpriv off the front, leaving just the arguments.
    const QString program = command.takeFirst();
    const testsupport::ProcessRun child = testsupport::runProcess(program, command, options);
    QVERIFY2(child.started, qPrintable(child.error));
    const QList<QByteArray> lines = child.out.toUtf8().split('\n');
    // Checked before the exit status, so that a hang is reported as one and not as a wrong code.
    QVERIFY2(child.finished, "the program hangs");
    QCOMPARE(child.how, QProcess::NormalExit);
    QCOMPARE(child.status, exitCode);

    QStringList messages;
    int board = -1, plays = 0, alerted = 0;
    long peak = -1;
    // The child reports one event a line, a word and then its value: "BOARD 9" gives board 9.
    // Lines that match no word are ignored.
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("MESSAGE ")))
            messages << text.mid(8);
        else if (text.startsWith(QLatin1String("BOARD ")))
            board = text.mid(6).toInt();
        else if (text.startsWith(QLatin1String("PLAYED ")))
            ++plays;
        else if (text == QLatin1String("ALERT"))
            ++alerted;
        else if (text.startsWith(QLatin1String("PEAK ")))
            peak = text.mid(5).toLong();
    }

    // Printed ahead of the comparisons, so the figures are in the log for a row that then fails.
    qInfo("%s: %lld ms, board %d, played %d, alerts %d, peak %ld kB", qPrintable(row),
          clock.elapsed(), board, plays, alerted, peak);
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        // A failed QCOMPARE returns from the function, which keeps messages[0] from being read on
        // an empty list.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(message), qPrintable(messages[0]));
    }
    QCOMPARE(board, tiles);
    if (played >= 0) {
        QCOMPARE(plays, played);
        QCOMPARE(alerted, alerts);
    } else {
        QCOMPARE(plays + alerted, tiles);
    }
    if (exitCode == 3) {
        // peak starts at -1, so a child that ran to its end without reporting its memory fails
        // here.
        QVERIFY(peak > 0);
        QVERIFY2(peak < PeakBoundKb, qPrintable(QStringLiteral("peak %1 kB").arg(peak)));
    }

    // The folder afterwards: as it was, but for what the row itself did.
    Snapshot expected = before;
    if (action == QLatin1String("remove")) {
        expected.remove("Zasoby_1/ba.wav");
    } else if (action == QLatin1String("replace")) {
        // The new content is compared directly, then the entry is dropped from both snapshots, so
        // the final comparison still covers everything else.
        QFile f(folder + QStringLiteral("/ba.wav"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), testsupport::tinyWav(400));
        expected.remove("Zasoby_1/ba.wav");
    } else if (action == QLatin1String("remove-folder")) {
        expected = {};
    }
    Snapshot after = snapshot(work.path() + QStringLiteral("/Zasoby"));
    if (action == QLatin1String("replace"))
        after.remove("Zasoby_1/ba.wav");
    // Zasoby itself may remain, but nothing in it other than an entry for the folder.
    if (action == QLatin1String("remove-folder"))
        after.remove("Zasoby_1");
    QVERIFY2(after == expected, "the folder changed");

    if (row == QLatin1String("unreadable"))
        testsupport::setMode(QFile::encodeName(folder + QStringLiteral("/ba.wav")), 0644);
}

// The test needs no GUI application of its own, as the window lives in the child process.
QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
