// The child's record without any window: a round written and read back,
// the shares over the latest five sessions, the writer beside the caller's
// thread, and a process killed in the middle of a round.

#include "board/practice.h"
#include "board/word_round.h"
#include "materials/record_store.h"
#include "materials/record_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// A round from a short text: "ma+ me-2 mi+" is ma at the first time, me
// after two wrong presses, mi at the first time.
record::Round round(const QString &child, const QString &answers, int minute = 0)
{
    record::Round r;
    r.child = child;
    r.when = QDateTime(QDate(2027, 1, 2), QTime(10, minute), Qt::UTC);
    r.set = QStringLiteral("01_ma-me-mi");
    r.folder = QStringLiteral("/zestawy/01_ma-me-mi");
    r.step = QStringLiteral("Wskazywanie");
    for (const QString &a : answers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype sign = a.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        const bool first = a[sign] == QLatin1Char('+');
        r.answers.append({a.left(sign), first, first ? 0 : qMax(1, a.mid(sign + 1).toInt())});
    }
    return r;
}

QString sharesText(const QList<record::Share> &shares)
{
    QStringList parts;
    for (const record::Share &s : shares)
        parts << QStringLiteral("%1 %2/%3").arg(s.syllable).arg(s.firstTime).arg(s.sought);
    return parts.join(QStringLiteral(", "));
}

// The child process of the kill test: three rounds written, then a fourth
// that stops inside its transaction and waits to be killed.
int recordChild(const QString &path)
{
    record::Store store;
    if (!store.open(path, true))
        return 2;
    for (int i = 0; i < 3; ++i)
        if (!store.write(round(QStringLiteral("Ala"), QStringLiteral("ma+ me-1 mi+"), i)))
            return 3;
    store.write(round(QStringLiteral("Ala"), QStringLiteral("ma+ me+ mi+ mo+ mu+"), 9), [](int answer) {
        if (answer == 2) {
            std::fputs("MID\n", stdout);
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
    });
    return 4;
}

} // namespace

class TestRecord : public QObject {
    Q_OBJECT

private slots:
    void aRoundIsWrittenAndReadBack();
    void sharesOverTheLatestFiveSessions_data();
    void sharesOverTheLatestFiveSessions();
    void childNames_data();
    void childNames();
    void theWriterWritesEveryRoundInOrder();
    void useRunsAfterTheRoundsPostedBefore();
    void aProcessKilledInTheMiddleOfARoundKeepsTheEarlierOnes();
    void aMissingFileIsNotMadeForReading();
    void roundsCountTheWrongPressesOfEachItem();
};

void TestRecord::aRoundIsWrittenAndReadBack()
{
    QTemporaryDir dir;
    // In folders named with letters that no single code page holds (a
    // user's own folder may be so named): the file is made under that very
    // name.
    const QString path = dir.filePath(QStringLiteral("Łucja ść/b/dziennik.sqlite"));
    record::Store store;
    QVERIFY(store.open(path, true));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(store.write(round(QStringLiteral("Zuzia"), QStringLiteral("ma+ me-3 mi+"))));
    QVERIFY(store.write(round(QStringLiteral("Staś"), QStringLiteral("ma-1"), 5)));
    QCOMPARE(store.children(), (QStringList{QStringLiteral("Staś"), QStringLiteral("Zuzia")}));

    // Read back through a connection of its own, as the window does.
    record::Store reader;
    QVERIFY(reader.open(path, false));
    const QList<record::Session> sessions = reader.sessions(QStringLiteral("Zuzia"));
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions[0].when, QDateTime(QDate(2027, 1, 2), QTime(10, 0), Qt::UTC));
    QCOMPARE(sessions[0].set, QStringLiteral("01_ma-me-mi"));
    QCOMPARE(sessions[0].step, QStringLiteral("Wskazywanie"));
    QCOMPARE(sessions[0].firstTime, 2);
    QCOMPARE(sessions[0].size, 3);
    const QStringList csv = reader.csv(QStringLiteral("Zuzia")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(csv.size(), 4);
    QCOMPARE(csv[0], QStringLiteral("data,zestaw,ćwiczenie,sylaba,za pierwszym razem,pomyłki"));
    QVERIFY2(csv[2].endsWith(QStringLiteral(",01_ma-me-mi,Wskazywanie,me,nie,3")), qPrintable(csv[2]));
    QVERIFY(reader.integrityOk());

    // Removing one child leaves the other.
    QVERIFY(reader.removeChild(QStringLiteral("Zuzia")));
    QCOMPARE(reader.children(), QStringList{QStringLiteral("Staś")});
    QVERIFY(reader.sessions(QStringLiteral("Zuzia")).isEmpty());
    QCOMPARE(reader.sessions(QStringLiteral("Staś")).size(), 1);

    // WAL, as the file says.
    QFile head(path);
    QVERIFY(head.open(QIODevice::ReadOnly));
    const QByteArray header = head.read(20);
    QCOMPARE(int(quint8(header[18])), 2); // write version 2: WAL
}

void TestRecord::sharesOverTheLatestFiveSessions_data()
{
    QTest::addColumn<QStringList>("rounds"); // oldest first
    QTest::addColumn<QString>("shares");
    QTest::newRow("one round") << QStringList{"ma+ me-1 mi+"} << QStringLiteral("me 0/1, ma 1/1, mi 1/1");
    QTest::newRow("weakest first, ties by the most sought")
        << QStringList{"ma+ me-1 mi-1", "ma+ me+ mi+", "ma- me+"}
        << QStringLiteral("mi 1/2, ma 2/3, me 2/3");
    // The two oldest rounds (all wrong) are left out: only the latest five count.
    QTest::newRow("only the latest five")
        << QStringList{"ma- me-", "ma- me-", "ma+ me+", "ma+ me-", "ma+ me+", "ma+ me+", "ma+ me+"}
        << QStringLiteral("me 4/5, ma 5/5");
    QTest::newRow("a syllable of an older set only")
        << QStringList{"ko-", "ma+", "ma+", "ma+", "ma+", "ma+"} << QStringLiteral("ma 5/5");
}

void TestRecord::sharesOverTheLatestFiveSessions()
{
    QFETCH(QStringList, rounds);
    QFETCH(QString, shares);
    QTemporaryDir dir;
    record::Store store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("d.sqlite")), true));
    for (int i = 0; i < rounds.size(); ++i)
        QVERIFY(store.write(round(QStringLiteral("Ola"), rounds[i], i)));
    // Another child's rounds are not hers.
    QVERIFY(store.write(round(QStringLiteral("Ela"), QStringLiteral("ma- me- mi- ko+"), 30)));
    QCOMPARE(sharesText(store.shares(QStringLiteral("Ola"))), shares);
}

void TestRecord::childNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("good");
    QTest::newRow("plain") << QStringLiteral("Zuzia") << true;
    QTest::newRow("polish, two words") << QStringLiteral("Łucja Ż.") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks") << QStringLiteral("   ") << false;
    QTest::newRow("too long") << QString(65, QLatin1Char('a')) << false;
    QTest::newRow("control") << QStringLiteral("a\nb") << false;
}

void TestRecord::childNames()
{
    QFETCH(QString, name);
    QFETCH(bool, good);
    QCOMPARE(record::childNameProblem(name).isEmpty(), good);
}

void TestRecord::theWriterWritesEveryRoundInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kirela/dziennik.sqlite"));
    {
        record::Writer writer(path);
        // Nothing is made before a round comes.
        QVERIFY(!QFile::exists(path));
        for (int i = 0; i < 20; ++i)
            writer.post(round(QStringLiteral("Ala"), i % 2 ? QStringLiteral("ma+") : QStringLiteral("ma-"), i));
        writer.flush();
        QCOMPARE(writer.failures(), 0);
        record::Store reader;
        QVERIFY(reader.open(path, false));
        QCOMPARE(reader.sessions(QStringLiteral("Ala")).size(), 20);
        // The last one posted is still waiting when the writer ends: written.
        writer.post(round(QStringLiteral("Ala"), QStringLiteral("me+"), 40));
    }
    record::Store reader;
    QVERIFY(reader.open(path, false));
    const QList<record::Session> sessions = reader.sessions(QStringLiteral("Ala"));
    QCOMPARE(sessions.size(), 21);
    QCOMPARE(sessions[0].when.time().minute(), 40);
}

void TestRecord::useRunsAfterTheRoundsPostedBefore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dziennik.sqlite"));
    record::Writer writer(path);
    // Before any round: no file, and none is made for the question.
    bool open = true;
    writer.use([&](record::Store &store) { open = store.isOpen(); });
    QVERIFY(!open);
    QVERIFY(!QFile::exists(path));
    for (int i = 0; i < 10; ++i) {
        writer.post(round(QStringLiteral("Ala"), QStringLiteral("ma+ me-"), i));
        qsizetype seen = 0;
        writer.use([&](record::Store &store) { seen = store.sessions(QStringLiteral("Ala")).size(); });
        QCOMPARE(seen, i + 1);
    }
}

void TestRecord::aProcessKilledInTheMiddleOfARoundKeepsTheEarlierOnes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dziennik.sqlite"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIRELA_RECORD_CHILD"), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    while (!out.contains("MID") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.contains("MID"), out.constData());
    // Killed outright (SIGKILL; TerminateProcess on Windows).
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    record::Store store;
    QVERIFY(store.open(path, false));
    QVERIFY(store.integrityOk());
    const QList<record::Session> sessions = store.sessions(QStringLiteral("Ala"));
    QCOMPARE(sessions.size(), 3);
    for (const record::Session &s : sessions)
        QCOMPARE(s.size, 3);
    // The file takes rounds again.
    QVERIFY(store.write(round(QStringLiteral("Ala"), QStringLiteral("ma+"), 20)));
    QCOMPARE(store.sessions(QStringLiteral("Ala")).size(), 4);
}

void TestRecord::aMissingFileIsNotMadeForReading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dziennik.sqlite"));
    record::Store store;
    QVERIFY(!store.open(path, false));
    QVERIFY(!QFile::exists(path));
    QVERIFY(store.children().isEmpty());
}

void TestRecord::roundsCountTheWrongPressesOfEachItem()
{
    // The draws keep the items in their order.
    const practice::RandomSource keep = [](int bound) { return bound - 1; };
    practice::Round round;
    round.begin({0, 1, 2}, keep);
    const QList<int> order = round.order();
    QCOMPARE(round.press(order[1]), practice::Round::Answer::Wrong);
    QCOMPARE(round.press(order[2]), practice::Round::Answer::Wrong);
    QCOMPARE(round.press(order[0]), practice::Round::Answer::Found);
    QCOMPARE(round.press(order[1]), practice::Round::Answer::Found);
    QCOMPARE(round.press(order[0]), practice::Round::Answer::Wrong);
    QCOMPARE(round.press(order[2]), practice::Round::Answer::Found);
    QCOMPARE(round.wrongPresses(0), 2);
    QCOMPARE(round.wrongPresses(1), 0);
    QCOMPARE(round.wrongPresses(2), 1);
    QCOMPARE(round.firstTime(), 1);
    // A new round starts the counts again.
    round.begin({0, 1, 2}, keep);
    QCOMPARE(round.wrongPresses(0), 0);

    practice::WordRound words;
    words.begin({{QStringLiteral("ma-ma.wav"), QStringLiteral("mama"), {QStringLiteral("ma"), QStringLiteral("ma")}},
                 {QStringLiteral("to-ma.wav"), QStringLiteral("toma"), {QStringLiteral("to"), QStringLiteral("ma")}}},
                keep);
    const QList<QString> wordOrder = words.order();
    // The first word sought is built with one wrong press in the middle.
    const QStringList presses = wordOrder[0] == QLatin1String("mama")
                                    ? QStringList{"ma", "to", "ma", "to", "ma"}
                                    : QStringList{"to", "to", "ma", "ma", "ma"};
    for (const QString &p : presses)
        words.press(p);
    QVERIFY(words.over());
    QCOMPARE(words.wrongPresses(0), 1);
    QCOMPARE(words.wrongPresses(1), 0);
    QCOMPARE(words.firstTime(), 1);
}

int main(int argc, char **argv)
{
    if (const QByteArray path = qgetenv("KIRELA_RECORD_CHILD"); !path.isEmpty())
        return recordChild(QFile::decodeName(path));
    QCoreApplication app(argc, argv);
    TestRecord test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_record.moc"
