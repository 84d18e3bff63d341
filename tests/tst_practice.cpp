// The practice steps' plain rules and the recording look-up, without a
// window: the order of a round, rounds from a seed, and finding a
// syllable's recording in a folder.

#include "board/practice.h"
#include "board/recording.h"
#include "support/linux_only.h"
#include "support/scripted.h"
#include "support/system_entries.h"
#include "support/wav.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

using testsupport::scripted;

// A slot ending in _data fills the table for the test of the same name, which QtTest then runs
// once for a row.
class TestPractice : public QObject {
    Q_OBJECT

private slots:
    void roundOrder_data();
    void roundOrder();
    void roundsFromASeed();
    void findRecording_data();
    void findRecording();
    void findRecordingSkipsWhatIsNoFile();
    void findRecordingSkipsAPipeAndTakesALink();
};

void TestPractice::roundOrder_data()
{
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<int>("avoid");
    // The draws are the numbers that the scripted source hands out in turn. When they run out it
    // gives the highest number allowed, so an empty list means highest draws throughout.
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("highest draws keep the order") << QList<int>{0, 1, 2} << -1 << QList<int>{} << QList<int>{0, 1, 2};
    // The expected order is that of a shuffle from the end: the first 0 swaps the last item with
    // the first, giving 2, 1, 0; the second 0 swaps the middle one with the first, giving 1, 2, 0.
    QTest::newRow("lowest draws") << QList<int>{0, 1, 2} << -1 << QList<int>{0, 0} << QList<int>{1, 2, 0};
    // The two zeros give 1, 2, 0 again, but 1 may not come first. The third draw, 1, picks the
    // second of the two later places, and the swap gives 0, 2, 1.
    QTest::newRow("the one to avoid moves away from the start")
        << QList<int>{0, 1, 2} << 1 << QList<int>{0, 0, 1} << QList<int>{0, 2, 1};
    QTest::newRow("the one to avoid elsewhere changes nothing")
        << QList<int>{0, 1, 2} << 0 << QList<int>{0, 0} << QList<int>{1, 2, 0};
    // With a single item there is no other place to move it to, so the rule about the start gives
    // way.
    QTest::newRow("a board of one starts with it anyway") << QList<int>{4} << 4 << QList<int>{} << QList<int>{4};
    QTest::newRow("two: the other first") << QList<int>{3, 7} << 3 << QList<int>{} << QList<int>{7, 3};
    QTest::newRow("nothing to seek") << QList<int>{} << 2 << QList<int>{} << QList<int>{};
}

void TestPractice::roundOrder()
{
    QFETCH(QList<int>, items);
    QFETCH(int, avoid);
    QFETCH(QList<int>, draws);
    QFETCH(QList<int>, order);
    QCOMPARE(practice::roundOrder(items, avoid, scripted(draws)), order);
}

void TestPractice::roundsFromASeed()
{
    // Rounds over eight syllables from a seeded source: each a shuffle of
    // all of them, none starting with the one that ended the round before,
    // the same for the same seed; the counts follow the wrong presses.
    const QList<int> items{0, 1, 2, 4, 5, 6, 7, 8};
    // Plays 200 rounds and returns their orders, or an empty list as soon as a rule is broken.
    // QVERIFY cannot be used in a lambda that returns a value, so the size check after the first
    // call turns that empty list into a failure.
    auto rounds = [&](quint32 seed) {
        // The generator is shared, so copies of the source go on with one sequence instead of
        // repeating it.
        auto generator = std::make_shared<QRandomGenerator>(seed);
        const practice::RandomSource random = [generator](int bound) {
            return int(generator->bounded(bound));
        };
        // One Round serves all 200 rounds. begin() is not told which syllable ended the last
        // round, so the object itself has to remember it.
        practice::Round round;
        QList<QList<int>> orders;
        int lastEnded = -1;
        for (int r = 0; r < 200; ++r) {
            round.begin(items, random);
            orders << round.order();
            QList<int> sorted = round.order();
            std::sort(sorted.begin(), sorted.end());
            // The items are listed in ascending order, so a sorted round equals them exactly when
            // nothing is missing or doubled.
            if (sorted != items || round.order().first() == lastEnded)
                return QList<QList<int>>();
            // A wrong press before every third syllable.
            for (int i = 0; i < items.size(); ++i) {
                // Wrong presses come at i = 0, 3 and 6, so 8 - 3 = 5 syllables are found at the
                // first press. The tile pressed is 0, or 1 when 0 is the one sought.
                if (i % 3 == 0 && round.press(round.sought() == 0 ? 1 : 0) != practice::Round::Answer::Wrong)
                    return QList<QList<int>>();
                if (round.press(round.sought()) != practice::Round::Answer::Found)
                    return QList<QList<int>>();
            }
            if (!round.over() || round.firstTime() != 5 || round.size() != 8
                || round.press(0) != practice::Round::Answer::Ignored)
                return QList<QList<int>>();
            lastEnded = round.order().last();
        }
        return orders;
    };
    const QList<QList<int>> first = rounds(19);
    QCOMPARE(first.size(), 200);
    QCOMPARE(rounds(19), first);
    QVERIFY(rounds(20) != first);
    // The orders differ from round to round.
    QVERIFY(QSet<QList<int>>(first.begin(), first.end()).size() > 150);

    // The summary's words.
    QCOMPARE(practice::summaryTitle(), QStringLiteral("Brawo!"));
    QCOMPARE(practice::summaryCount(5, 8), QStringLiteral("Za pierwszym razem: 5 z 8"));
}

void TestPractice::findRecording_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<QString>("found");

    // The names differ only in case. An exact match wins wherever it stands in the list; "Ba"
    // matches neither exactly, so the first listed is taken.
    const QStringList both = {QStringLiteral("BA.wav"), QStringLiteral("ba.wav")};
    QTest::newRow("exact") << both << "ba" << "ba.wav";
    QTest::newRow("exact upper") << both << "BA" << "BA.wav";
    QTest::newRow("first in list order") << both << "Ba" << "BA.wav";
    QTest::newRow("extension in capitals") << QStringList{"ma.WAV"} << "ma" << "ma.WAV";
    QTest::newRow("polish letters") << QStringList{QStringLiteral("źle.wav")} << QStringLiteral("ŹLE")
                                    << QStringLiteral("źle.wav");
    QTest::newRow("all nine letters")
        << QStringList{QStringLiteral("ąćęłńśóżź.wav")} << QStringLiteral("ĄĆĘŁŃŚÓŻŹ")
        << QStringLiteral("ąćęłńśóżź.wav");
    QTest::newRow("not listed") << QStringList{"ba.wav"} << "be" << "";
    QTest::newRow("empty syllable, no listing") << QStringList{"ba.wav"} << "" << "";
}

void TestPractice::findRecording()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, syllable);
    QFETCH(QString, found);
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.path(), entries);
    const QString base = dir.path() + QLatin1Char('/');
    // An empty cell means that nothing is found. It must not be joined to the base, or the folder
    // itself would be expected.
    const QString expected = found.isEmpty() ? QString() : base + found;
    // The leading :: is needed, because inside the class the plain name means the test slot.
    QCOMPARE(::findRecording(base, syllable, entries), expected);
}

void TestPractice::findRecordingSkipsWhatIsNoFile()
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    // A folder that bears a recording's name: being listed is not enough, the entry must be a
    // file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ka.wav")));
    testsupport::writeRecordings(dir.path(), {QStringLiteral("ba.wav")});
    const QStringList entries = {"ba.wav", "ka.wav", "go.wav"};
    QCOMPARE(::findRecording(base, "ka", entries), QString());
    // Listed, but removed since.
    QCOMPARE(::findRecording(base, "go", entries), QString());
    QCOMPARE(::findRecording(base, "ba", entries), base + QStringLiteral("ba.wav"));
}

void TestPractice::findRecordingSkipsAPipeAndTakesALink()
{
    KIRELA_LINUX_ONLY("a FIFO and a symbolic link in the folder");
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    // Opening a pipe for reading can block until somebody writes to it, so one named like a
    // recording must be passed over.
    QVERIFY(testsupport::makePipe(base + QStringLiteral("fi.wav")));
    testsupport::writeRecordings(dir.path(), {QStringLiteral("ba.wav")});
    QVERIFY(testsupport::makeSymbolicLink(base + QStringLiteral("ba.wav"), base + QStringLiteral("li.wav")));
    const QStringList entries = {"ba.wav", "fi.wav", "li.wav"};
    QCOMPARE(::findRecording(base, "fi", entries), QString());
    // A link to a recording counts.
    QCOMPARE(::findRecording(base, "li", entries), base + QStringLiteral("li.wav"));
}

// No window is needed here, so the main function makes a QCoreApplication and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestPractice)
#include "tst_practice.moc"
