// The words of a set: their names, which of them a board offers, and the
// rounds of "Składanie" that build them.

#include "board/recording.h"
#include "board/word_round.h"
#include "board/words.h"
#include "folder/scan.h"
#include "support/wav.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>

namespace {

using Tiles = std::array<QString, 9>;

// Puts the syllables on a nine-tile board from index 0 up. A shorter list leaves the remaining
// tiles as null strings, so {"MA", "ma", "pa"} gives three filled tiles and six empty ones.
Tiles tilesOf(const QStringList &syllables)
{
    Tiles tiles;
    // The second bound guards the fixed array: syllables past the ninth are dropped.
    for (qsizetype k = 0; k < syllables.size() && k < 9; ++k)
        tiles[std::size_t(k)] = syllables.at(k);
    return tiles;
}

// Names that wordOf refuses are dropped without a failure, so the result can be shorter than the
// input. Tests that need a certain number of words must pass valid names.
QList<words::Word> wordsOf(const QStringList &names)
{
    QList<words::Word> all;
    for (const QString &name : names) {
        const std::optional<words::Word> word = words::wordOf(name);
        if (word)
            all.append(*word);
    }
    return all;
}

// Numbers handed out in turn; when they run out, the largest allowed, which
// leaves roundOrder's items where they are.
practice::RandomSource scripted(std::deque<int> numbers)
{
    // The queue sits behind a shared pointer so that copies of the returned function go on drawing
    // from one sequence. It also lets the lambda pop numbers without being mutable.
    auto queue = std::make_shared<std::deque<int>>(std::move(numbers));
    return [queue](int bound) {
        if (queue->empty())
            return bound - 1;
        // The number is handed out without a look at the bound, so a script must itself list
        // numbers from 0 to bound - 1.
        const int n = queue->front();
        queue->pop_front();
        return n;
    };
}

QString answerName(practice::WordRound::Answer answer)
{
    // There is no default case, so a compiler that checks enum switches can point out an
    // enumerator added later. The return after the switch covers values outside the enumeration.
    switch (answer) {
    case practice::WordRound::Answer::Ignored: return QStringLiteral("ignored");
    case practice::WordRound::Answer::Wrong: return QStringLiteral("wrong");
    case practice::WordRound::Answer::Built: return QStringLiteral("built");
    case practice::WordRound::Answer::Whole: return QStringLiteral("whole");
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with "_data" fills the table for the
// slot it is named after. Renaming one of a pair means renaming the other, or the QFETCH calls
// find no data.
class TestWords : public QObject {
    Q_OBJECT

private slots:
    void wordOf_data();
    void wordOf();
    void offered_data();
    void offered();
    void exactSyllableComesFirst();
    void readWordsOfASet();
    void building_data();
    void building();
    void roundAvoidsTheWordThatEndedTheLast();
    void roundTakesEachWordOnce();
    void vowelRecordingFound_data();
    void vowelRecordingFound();
    void wordsFolderLeavesTheSetAsItIs();
};

// In the refused rows the text and syllables are only fillers: wordOf() returns before it compares
// them.
void TestWords::wordOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("word");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("syllables");

    // The hyphens separate the syllables and are absent from the text: "ma-ma.wav" gives "ma" and
    // "ma", joined to "mama".
    QTest::newRow("ma-ma") << "ma-ma.wav" << true << "mama" << QStringList{"ma", "ma"};
    QTest::newRow("a-pa") << "a-pa.wav" << true << "apa" << QStringList{"a", "pa"};
    QTest::newRow("three syllables") << "ma-li-na.wav" << true << "malina" << QStringList{"ma", "li", "na"};
    QTest::newRow("Polish letters") << QStringLiteral("ży-ła.wav") << true << QStringLiteral("żyła")
                                    << QStringList{QStringLiteral("ży"), QStringLiteral("ła")};
    // Case is ignored for the extension but kept in the word, so the text is "MAMA" and not
    // "mama".
    QTest::newRow("upper case, extension too") << "MA-MA.WAV" << true << "MAMA" << QStringList{"MA", "MA"};
    QTest::newRow("Polish capitals") << QStringLiteral("ŻA-BA.wav") << true << QStringLiteral("ŻABA")
                                     << QStringList{QStringLiteral("ŻA"), "BA"};
    QTest::newRow("the word is the part before the first full stop")
        << "ma-ma.2.wav" << true << "mama" << QStringList{"ma", "ma"};
    // Splitting "ma--ma" at the hyphens leaves an empty middle part. One empty part, wherever it
    // stands, refuses the whole name rather than being skipped.
    QTest::newRow("empty part") << "ma--ma.wav" << false << "" << QStringList{};
    QTest::newRow("empty first part") << "-ma.wav" << false << "" << QStringList{};
    QTest::newRow("empty last part") << "ma-.wav" << false << "" << QStringList{};
    QTest::newRow("one syllable is no word") << "mama.wav" << false << "" << QStringList{};
    QTest::newRow("nothing before the extension") << ".wav" << false << "" << QStringList{};
    QTest::newRow("a space") << "ma-ma .wav" << false << "" << QStringList{};
    QTest::newRow("not a recording") << "ma-ma.mp3" << false << "" << QStringList{};
}

void TestWords::wordOf()
{
    QFETCH(QString, name);
    QFETCH(bool, word);
    QFETCH(QString, text);
    QFETCH(QStringList, syllables);
    const std::optional<words::Word> got = words::wordOf(name);
    // This comparison comes before the value is used: a failed QCOMPARE leaves the function, so
    // the lines below never read an empty optional.
    QCOMPARE(got.has_value(), word);
    if (!word)
        return;
    // The word keeps the file name exactly as given, extension and letter case included, so the
    // recording can be found again from it.
    QCOMPARE(got->file, name);
    QCOMPARE(got->text, text);
    QCOMPARE(got->syllables, syllables);
}

void TestWords::offered_data()
{
    QTest::addColumn<QStringList>("tiles");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("offered");

    const QStringList board{"a", "ma", "pa", QStringLiteral("ża"), "ba"};
    // One "ma" tile serves both syllables of the word: a repeated syllable does not need a second
    // tile.
    QTest::newRow("ma-ma") << board << "ma-ma.wav" << true;
    QTest::newRow("a-pa, a vowel's tile") << board << "a-pa.wav" << true;
    // Each syllable needs its tile; "ma" is on the board but "to" is not, and that is enough to
    // withhold the word.
    QTest::newRow("a syllable not on the board") << board << "ma-to.wav" << false;
    QTest::newRow("none on the board") << board << "ko-to.wav" << false;
    QTest::newRow("Polish letters") << board << QStringLiteral("ża-ba.wav") << true;
    QTest::newRow("upper-case name, lower-case tiles") << board << QStringLiteral("ŻA-BA.WAV") << true;
    QTest::newRow("lower-case name, upper-case tiles")
        << QStringList{"MA", QStringLiteral("ŻA")} << QStringLiteral("ma-ża.wav") << true;
    // The tiles "m" and "a" neither help nor hinder here. The word is offered because a whole "ma"
    // tile stands beside them, as the next row shows by leaving it out.
    QTest::newRow("a tile's letters are not split") << QStringList{"m", "a", "ma"} << "ma-ma.wav" << true;
    QTest::newRow("a syllable is not made of two tiles") << QStringList{"m", "a"} << "ma-ma.wav" << false;
    QTest::newRow("empty tiles offer nothing") << QStringList{} << "ma-ma.wav" << false;
}

void TestWords::offered()
{
    QFETCH(QStringList, tiles);
    QFETCH(QString, name);
    QFETCH(bool, offered);
    const std::optional<words::Word> word = words::wordOf(name);
    // The rows are meant to hold valid names only. A refused one stops here, before the optional
    // is dereferenced.
    QVERIFY(word);
    QCOMPARE(words::offered(*word, tilesOf(tiles)), offered);
    // The list form has to agree with the single check: a list of one word comes back with one
    // entry or none.
    QCOMPARE(words::offeredWords({*word}, tilesOf(tiles)).size(), offered ? 1 : 0);
}

void TestWords::exactSyllableComesFirst()
{
    // Two tiles of one syllable in two letter cases: the one written as the
    // word writes it is the word's tile, as with the recordings.
    const Tiles tiles = tilesOf({"MA", "ma", "pa"});
    QCOMPARE(words::tileOf(QStringLiteral("ma"), tiles), 1);
    QCOMPARE(words::tileOf(QStringLiteral("MA"), tiles), 0);
    // "Ma" matches no tile exactly, so the first tile that matches with case set aside is taken,
    // which is index 0 and not 1.
    QCOMPARE(words::tileOf(QStringLiteral("Ma"), tiles), 0);
    QCOMPARE(words::tileOf(QStringLiteral("PA"), tiles), 2);
    // The second tile and the unfilled ones are all empty, yet an empty syllable must not match
    // them; -1 stands for no tile.
    QCOMPARE(words::tileOf(QString(), tilesOf({"ma", ""})), -1);
}

void TestWords::readWordsOfASet()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString set = tmp.path() + QStringLiteral("/set");
    const QString dir = set + QStringLiteral("/wyrazy");
    testsupport::writeRecordings(dir, {"pa-pa.wav", "ma--ma.wav", "MA-MA.WAV", "a-pa.wav", ".ta-ta.wav",
                                       "ma-ma.txt", "lala.wav"});
    // A folder carrying a valid word's name shows that the name alone is not enough: "baba" must
    // be missing from the texts below.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/ba-ba.wav")));
    const QList<words::Word> found = words::readWords(set);
    // The expected order sets letter case aside: "MAMA" falls between "apa" and "papa", where a
    // plain comparison of character codes would put the capitals first.
    QStringList texts;
    for (const words::Word &w : found)
        texts << w.text;
    // In list order, refused names, hidden files and folders left out.
    QCOMPARE(texts, (QStringList{"apa", "MAMA", "papa"}));
    QCOMPARE(words::recordingPath(set, found.first()), dir + QStringLiteral("/a-pa.wav"));
    QVERIFY(QFile::exists(words::recordingPath(set, found.first())));
    // Two ways of having no words: the temporary folder exists but holds no "wyrazy" of its own,
    // and "brak" does not exist at all. Both give an empty list.
    QVERIFY(words::readWords(tmp.path()).isEmpty());
    QVERIFY(words::readWords(tmp.path() + QStringLiteral("/brak")).isEmpty());
}

// Steps and states run in parallel: building() reads states[i] for steps[i], so a row needs a
// state for every step.
void TestWords::building_data()
{
    // Each step: "press <syllable>" or "begin"; after it, the answer and
    // the round as "<answer> sought=<word> built=<part> first=<n>/<m>".
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    const QStringList three{"ma-ma.wav", "a-pa.wav", "pa-ma.wav"};
    // The second "ma" completes "mama", and the state printed after it already shows the next
    // word, "apa", with nothing built. No press was wrong, so the first-time count goes to 1.
    QTest::newRow("right presses, a repeated syllable")
        << three << QStringList{"press ma", "press ma"}
        << QStringList{"built sought=mama built=ma first=0/3", "whole sought=apa built= first=1/3"};
    // Wrong presses cost the word its first-time mark: "mama" is completed in the end, but the
    // count stays at 0/3.
    QTest::newRow("a wrong press in the middle keeps what was built")
        << three << QStringList{"press ma", "press pa", "press a", "press ma"}
        << QStringList{"built sought=mama built=ma first=0/3", "wrong sought=mama built=ma first=0/3",
                       "wrong sought=mama built=ma first=0/3", "whole sought=apa built= first=0/3"};
    QTest::newRow("a wrong first press")
        << three << QStringList{"press pa", "press ma"}
        << QStringList{"wrong sought=mama built= first=0/3", "built sought=mama built=ma first=0/3"};
    // The presses differ from the word in case, while the built part reads "ma", in the word's own
    // spelling.
    QTest::newRow("letter case set aside")
        << three << QStringList{"press MA", "press Ma"}
        << QStringList{"built sought=mama built=ma first=0/3", "whole sought=apa built= first=1/3"};
    // "mama" and "pama" are built without a mistake and "apa" has one wrong press, hence 2/3. The
    // press after the last word is ignored and changes no count.
    QTest::newRow("the summary's counts, then nothing sought")
        << three
        << QStringList{"press ma", "press ma", "press pa", "press a", "press pa", "press pa", "press ma",
                       "press ma"}
        << QStringList{"built sought=mama built=ma first=0/3", "whole sought=apa built= first=1/3",
                       "wrong sought=apa built= first=1/3", "built sought=apa built=a first=1/3",
                       "whole sought=pama built= first=1/3", "built sought=pama built=pa first=1/3",
                       "whole over first=2/3", "ignored over first=2/3"};
    // A finished round can be begun again on the same object: 1/1 falls back to 0/1 and the word
    // is sought anew.
    QTest::newRow("a new round counts again")
        << QStringList{"ma-ma.wav"} << QStringList{"press ma", "press ma", "begin", "press ma"}
        << QStringList{"built sought=mama built=ma first=0/1", "whole over first=1/1",
                       "begin sought=mama built= first=0/1", "built sought=mama built=ma first=0/1"};
    // A round without words is not over, it merely seeks nothing. That is why building() tells
    // "over" and "none" apart.
    QTest::newRow("no words: nothing sought")
        << QStringList{} << QStringList{"press ma"} << QStringList{"ignored none first=0/0"};
}

void TestWords::building()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    const QList<words::Word> all = wordsOf(names);
    practice::WordRound round;
    // The largest number each time leaves the words in their order.
    const practice::RandomSource inOrder = [](int bound) { return bound - 1; };
    round.begin(all, inOrder);
    QCOMPARE(round.size(), int(all.size()));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList w = steps[i].split(QLatin1Char(' '));
        QString answer;
        if (w[0] == QLatin1String("begin")) {
            round.begin(all, inOrder);
            answer = QStringLiteral("begin");
        } else {
            answer = answerName(round.press(w[1]));
        }
        QString state;
        // over() is asked first and sought() is tested for null next, so the last branch
        // dereferences it only when a word is being sought.
        if (round.over())
            state = QStringLiteral("over");
        else if (!round.sought())
            state = QStringLiteral("none");
        else
            state = QStringLiteral("sought=%1 built=%2").arg(round.sought()->text, round.built());
        // The first call fills %1 and %2 together; the two numbers then take the lowest markers
        // left, %3 and %4.
        const QString got = QStringLiteral("%1 %2 first=%3/%4")
                                .arg(answer, state)
                                .arg(round.firstTime())
                                .arg(round.size());
        QVERIFY2(got == states[i], qPrintable(QStringLiteral("step %1 (%2): %3").arg(i).arg(steps[i], got)));
        // whole() must hold right after the completing press, even though the round has by then
        // moved on to the next word or ended.
        if (answer == QLatin1String("whole"))
            QVERIFY(round.whole());
    }
}

void TestWords::roundAvoidsTheWordThatEndedTheLast()
{
    const QList<words::Word> two = wordsOf({"ma-ma.wav", "a-pa.wav"});
    practice::WordRound round;
    // Round one in the words' order, so it ends with "apa"; round two
    // would put "apa" first, and is turned so that it does not.
    round.begin(two, scripted({1, 0, 0}));
    QCOMPARE(round.order(), (QList<QString>{"mama", "apa"}));
    for (const char *s : {"ma", "ma", "a", "pa"})
        round.press(QString::fromLatin1(s));
    // "ma", "ma" completes "mama" and "a", "pa" completes "apa". The next begin is only a test of
    // avoidance if the round really ended on "apa", so this is checked first.
    QVERIFY(round.over());
    round.begin(two, scripted({0, 0}));
    QCOMPARE(round.order(), (QList<QString>{"mama", "apa"}));
    // A round of one word repeats it.
    const QList<words::Word> one = wordsOf({"ma-ma.wav"});
    round.begin(one, scripted({}));
    round.press(QStringLiteral("ma"));
    round.press(QStringLiteral("ma"));
    round.begin(one, scripted({}));
    // With a single word there is nothing to turn the order with, so the word that ended the last
    // round may come first again.
    QCOMPARE(round.order(), QList<QString>{"mama"});
    // A new board forgets it.
    round.clear();
    QVERIFY(!round.sought());
    QCOMPARE(round.size(), 0);
}

void TestWords::roundTakesEachWordOnce()
{
    const QStringList names{"ma-ma.wav", "a-pa.wav", "pa-ma.wav", "ta-ta.wav", "la-la.wav"};
    const QList<words::Word> all = wordsOf(names);
    QList<QString> sorted;
    for (const words::Word &w : all)
        sorted << w.text;
    std::sort(sorted.begin(), sorted.end());
    practice::WordRound round;
    QSet<QString> firsts;
    // No presses are made between the begins, so no round ends on a word that the next would have
    // to avoid. If each word is equally likely to lead, the chance of one word leading all forty
    // is 5 × (1/5)^40, about 5.5e-28.
    for (int i = 0; i < 40; ++i) {
        round.begin(all, practice::systemRandom());
        QList<QString> order = round.order();
        firsts.insert(order.first());
        // Sorting has to wait until the first word is noted above. It then removes the random
        // order, so the comparison shows that no word is missing or repeated.
        std::sort(order.begin(), order.end());
        QCOMPARE(order, sorted);
    }
    // Forty rounds of five words in the process's random order: the chance
    // that fewer than two of them ever came first is below 1e-27.
    QVERIFY(firsts.size() > 1);
}

void TestWords::vowelRecordingFound_data()
{
    // The listed recordings, the tile's syllable, the file found.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<QString>("found");

    QTest::newRow("a.1.wav is the recording of a") << QStringList{"a.1.wav", "ba.wav"} << "a" << "a.1.wav";
    QTest::newRow("in upper case") << QStringList{"a.1.wav"} << "A" << "a.1.wav";
    // "A.1.wav" stands first in the list and would match with case set aside, but the exact match
    // further on wins.
    QTest::newRow("the exact syllable first")
        << QStringList{"A.1.wav", "a.2.wav"} << "a" << "a.2.wav";
    QTest::newRow("the name syllable.wav before any other")
        << QStringList{"ba.1.wav", "ba.wav"} << "ba" << "ba.wav";
    QTest::newRow("the first in list order") << QStringList{"o.1.wav", "o.2.wav"} << "o" << "o.1.wav";
    // The whole part before the first full stop is compared, not its beginning: "ab" and "a-b" are
    // not "a".
    QTest::newRow("no other syllable") << QStringList{"ab.1.wav", "a-b.wav"} << "a" << "";
    // The part before the first full stop of ".1.wav" is empty and so equals the syllable, yet
    // nothing may be found.
    QTest::newRow("the empty syllable finds nothing") << QStringList{".1.wav"} << "" << "";
}

void TestWords::vowelRecordingFound()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, syllable);
    QFETCH(QString, found);
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.path(), entries);
    const QString base = dir.path() + QLatin1Char('/');
    const QString expected = found.isEmpty() ? QString() : base + found;
    QCOMPARE(::findRecording(base, syllable, entries), expected);
    // The plain list and the prepared folder::Recordings must give the same answer for each row.
    QCOMPARE(::findRecording(base, syllable, folder::Recordings(entries)), expected);
    // A tile that keeps its own entry finds that file, while it is one.
    QCOMPARE(::recordingOfEntry(base, entries.first()), base + entries.first());
    QCOMPARE(::syllableOfEntry(entries.first()), entries.first().section(QLatin1Char('.'), 0, 0));
    // Removing the file turns the entry into a name without a file, for which the path must come
    // back empty. It has to be last, since the lookups above are made with the file in place.
    QVERIFY(QFile::remove(base + entries.first()));
    QCOMPARE(::recordingOfEntry(base, entries.first()), QString());
}

void TestWords::wordsFolderLeavesTheSetAsItIs()
{
    // A set with vowels kept as "a.1.wav" and words beside them: the words'
    // folder, whatever its names, is no recording and no name in it is
    // checked.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString set = tmp.path() + QStringLiteral("/set");
    // "I.wav" and "ó.wav" are one-letter names that pass the check below, while "a.wav" fails it
    // at the end, so the rule does not refuse every single letter.
    testsupport::writeRecordings(set, {"a.1.wav", "o.1.wav", QStringLiteral("ó.wav"), "I.wav", "pa.wav"});
    // "a.wav" would break the one-letter rule if it lay in the set itself. Of these four names
    // only "a-pa.wav" makes a word, hence the count of 1 further down.
    testsupport::writeRecordings(set + QStringLiteral("/wyrazy"), {"a.wav", "ma--ma.wav", "b c.wav", "a-pa.wav"});
    const QStringList listed = folder::listRecordings(set);
    QCOMPARE(listed, (QStringList{"a.1.wav", "I.wav", "o.1.wav", QStringLiteral("ó.wav"), "pa.wav"}));
    QVERIFY(folder::checkNames(listed).pass);
    QCOMPARE(words::readWords(set).size(), 1);
    // The one-letter rule stays for "a.wav" in the set itself.
    testsupport::writeRecordings(set, {"a.wav"});
    // The folder is listed again because the earlier list was taken before "a.wav" was written.
    const folder::NameCheck check = folder::checkNames(folder::listRecordings(set));
    QVERIFY(!check.pass);
    QCOMPARE(check.kind, folder::NameOffence::OneLetter);
    QCOMPARE(check.name, QStringLiteral("a.wav"));
}

// The guiless main sets up a QCoreApplication, so the tests run without a display. The moc file is
// included below because a Q_OBJECT class defined in a .cpp file needs its generated code in the
// same unit.
QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"
