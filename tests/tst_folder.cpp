// The folder's recordings: which files count, their order, and the checks
// on their names.

#include "board/upper_polish.h"
#include "folder/scan.h"
#include "folder/utf8.h"
#include "platform/paths.h"
#include "support/linux_only.h"
#include "support/process.h"
#include "support/system_entries.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>

using folder::NameOffence;

namespace {

// Creates a file whose name is given as the bytes to put on disk.
bool touchRaw(const QByteArray &folder, const QByteArray &name)
{
    // The path is joined as bytes, so the folder must already be encoded, as QFile::encodeName()
    // does for the caller. A QString could not carry a lone byte such as 0xBF to the disk
    // unchanged.
    return testsupport::writeFileByBytes(folder + '/' + name, "RIFF");
}

// Decoding puts one such mark in place of each byte it can't read, so the number of marks in an
// expected name equals the number of bad bytes.
const QString Mark(QChar(QChar::ReplacementCharacter));

} // namespace

// QtTest runs a slot once for each row of the slot with the same name and the ending _data. Rows
// that touch the disk build their own temporary folder, so no row depends on what another has left
// behind.
class TestFolder : public QObject {
    Q_OBJECT

private slots:
    void checkNames_data();
    void checkNames();
    void messages();
    void order_data();
    void order();
    void orderDoesNotDependOnTheLocale_data();
    void orderDoesNotDependOnTheLocale();
    void orderedAsFarAsAsked_data();
    void orderedAsFarAsAsked();
    void decodeFileName_data();
    void decodeFileName();
    void utf8Walker_data();
    void utf8Walker();
    void namesNotInUtf8AreListedAndReported();
    void onlyRegularVisibleRecordingsAreListed_data();
    void onlyRegularVisibleRecordingsAreListed();
    void missingOrFileFolderGivesNothing();
    void listingPath_data();
    void listingPath();
};

void TestFolder::checkNames_data()
{
    // Values streamed into a row must follow the order of these columns, while QFETCH finds them
    // by name and type. A new column therefore means a new value in each row below.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notUtf8");
    QTest::addColumn<bool>("pass");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("offender");

    // The kinds travel through the table as int, and the test casts the result's kind in the same
    // way. A failing row thus prints a number instead of the enumerator's name.
    const int none = int(NameOffence::None);
    const int space = int(NameOffence::Space);
    const int one = int(NameOffence::OneLetter);
    // The exception is for this exact spelling: the next two rows show that a small i or a capital
    // extension brings the offence back.
    QTest::newRow("I.wav passes") << QStringList{"I.wav"} << QStringList{} << true << none << QString();
    QTest::newRow("i.wav") << QStringList{"i.wav"} << QStringList{} << false << one << "i.wav";
    QTest::newRow("I.WAV") << QStringList{"I.WAV"} << QStringList{} << false << one << "I.WAV";
    QTest::newRow("a.wav") << QStringList{"a.wav"} << QStringList{} << false << one << "a.wav";
    QTest::newRow("7.wav") << QStringList{"7.wav"} << QStringList{} << false << one << "7.wav";
    // The rule goes by bytes, not characters. A one-byte letter with its extension makes five
    // bytes, but ż takes two in UTF-8, which makes six, and the name passes.
    QTest::newRow("two-byte letter passes") << QStringList{"ż.wav"} << QStringList{} << true << none << QString();
    QTest::newRow("two letters pass") << QStringList{"ba.wav", "Ala.WAV"} << QStringList{} << true << none << QString();
    QTest::newRow("empty list passes") << QStringList{} << QStringList{} << true << none << QString();
    QTest::newRow("inner space") << QStringList{"b a.wav"} << QStringList{} << false << space << "b a.wav";
    QTest::newRow("space before extension") << QStringList{"ba .wav"} << QStringList{} << false << space << "ba .wav";
    // This name is also five bytes long, so both rules fit it. The space is expected to win, which
    // fixes the order of the checks within one name.
    QTest::newRow("five bytes with a space") << QStringList{" .wav"} << QStringList{} << false << space << " .wav";
    QTest::newRow("space in extension") << QStringList{"ba.w av"} << QStringList{} << false << space << "ba.w av";
    QTest::newRow("first offender in list order")
        << QStringList{"a.wav", "b c.wav"} << QStringList{} << false << one << "a.wav";
    QTest::newRow("space before one letter")
        << QStringList{"ba.wav", "b c.wav", "a.wav"} << QStringList{} << false << space << "b c.wav";
    QStringList twelve;
    // Gives sa.wav to sl.wav. Index 10, the eleventh name, is then replaced by k.wav, so the check
    // has to go past the nine names that fit on the tiles.
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("s%1.wav").arg(QChar(u'a' + i));
    twelve[10] = QStringLiteral("k.wav");
    const int notUtf8 = int(NameOffence::NotUtf8);
    // An undecodable name goes into both lists: into names for its place in the order and into
    // notUtf8 for its status. The mark in the text is no proof by itself, because a correctly
    // encoded name may contain U+FFFD.
    const QString bad = Mark + QStringLiteral("aba.wav");
    QTest::newRow("not UTF-8") << QStringList{"ba.wav", bad} << QStringList{bad} << false << notUtf8 << bad;
    QTest::newRow("not UTF-8 before a space, in list order")
        << QStringList{"ab" + Mark + ".wav", "b c.wav"} << QStringList{"ab" + Mark + ".wav"} << false
        << notUtf8 << "ab" + Mark + ".wav";
    QTest::newRow("space before not UTF-8, in list order")
        << QStringList{"a b.wav", "zz" + Mark + ".wav"} << QStringList{"zz" + Mark + ".wav"} << false
        << space << "a b.wav";
    QTest::newRow("one undecodable byte is not one letter")
        << QStringList{Mark + ".wav"} << QStringList{Mark + ".wav"} << false << notUtf8 << Mark + ".wav";
    QTest::newRow("eleventh of twelve") << twelve << QStringList{} << false << one << "k.wav";
}

void TestFolder::checkNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, notUtf8);
    QFETCH(bool, pass);
    QFETCH(int, kind);
    QFETCH(QString, offender);

    // The lists are handed over as they stand, without sorting. "First offender" here means first
    // in the given order, which is why k.wav may sit eleventh.
    const folder::NameCheck r = folder::checkNames(names, notUtf8);
    QCOMPARE(r.pass, pass);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.name, offender);
}

void TestFolder::messages()
{
    QCOMPARE(folder::offenceMessage(NameOffence::Space, QStringLiteral("b a.wav")),
             QStringLiteral("Wykryto spacje w jednej z nazw plików :\n\nb a.wav\n\n"
                            "Popraw nazwę!\nProgram zostanie zamknięty."));
    QCOMPARE(folder::offenceMessage(NameOffence::OneLetter, QStringLiteral("a.wav")),
             QStringLiteral("Znaleziono plik z tylko jedną literę w nazwie :\n\na.wav\n\n"
                            "Popraw nazwę!\nProgram zostanie zamknięty."));
    QCOMPARE(folder::offenceMessage(NameOffence::NotUtf8, Mark + QStringLiteral("aba.wav")),
             QStringLiteral("Nazwa pliku nie jest zapisana w UTF-8 :\n\n\uFFFDaba.wav\n\n"
                            "Popraw nazwę!\nProgram zostanie zamknięty."));
    QCOMPARE(folder::countCaption(12),
             QStringLiteral("Liczba plików dźwiękowych w bieżącym katalogu : 12"));
    const QString many = folder::tooManyMessage();
    // Splitting at line breaks turns each blank line into an empty string, so the spacing of the
    // message is checked too, along with the space that ends its first line.
    QCOMPARE(many.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Bieżący katalog zawiera więcej niż 9 plików typu .wav "),
                          QString(),
                          QStringLiteral("Program pokazuje tylko 9 pierwszych (alfabetycznie) sylab."),
                          QString(),
                          QStringLiteral("Przenieś nadmiarowe pliki do innego katalogu !")}));
}

void TestFolder::order_data()
{
    // These run under the C locale (see main), where the order of code
    // points would put every Polish letter after z.
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("case plays no part")
        << QStringList{"ca.wav", "Ba.wav", "ala.wav"} << QStringList{"ala.wav", "Ba.wav", "ca.wav"};
    // The whole name is compared, not just the part before the dot. At the second character "."
    // comes before "a", which puts b.wav first; the other two differ only in case and are settled
    // by bytes, W (0x57) before w (0x77).
    QTest::newRow("extension counts")
        << QStringList{"ba.wav", "b.wav", "ba.WAV"} << QStringList{"b.wav", "ba.WAV", "ba.wav"};
    // Names that differ only in case keep one order, whatever came first.
    QTest::newRow("case ties by bytes, one way")
        << QStringList{"ba.wav", "BA.wav"} << QStringList{"BA.wav", "ba.wav"};
    QTest::newRow("case ties by bytes, other way")
        << QStringList{"BA.wav", "ba.wav"} << QStringList{"BA.wav", "ba.wav"};
    QTest::newRow("Polish case ties by bytes")
        << QStringList{"źle.wav", "ŹLE.wav"} << QStringList{"ŹLE.wav", "źle.wav"};
    // Each Polish letter is a letter of its own right after its base.
    QTest::newRow("ą after a") << QStringList{"ąb.wav", "az.wav", "b.wav"}
                               << QStringList{"az.wav", "ąb.wav", "b.wav"};
    // The second letters are chosen to tell a separate letter from an accented c. If ć counted as
    // c, m against z would put ćma.wav before czy.wav; as a letter of its own it follows every
    // name in c.
    QTest::newRow("ć after c") << QStringList{"ćma.wav", "czy.wav", "da.wav"}
                               << QStringList{"czy.wav", "ćma.wav", "da.wav"};
    QTest::newRow("ę after e") << QStringList{"ęa.wav", "ez.wav", "fa.wav"}
                               << QStringList{"ez.wav", "ęa.wav", "fa.wav"};
    QTest::newRow("ł after l") << QStringList{"ła.wav", "lz.wav", "ma.wav"}
                               << QStringList{"lz.wav", "ła.wav", "ma.wav"};
    QTest::newRow("ń after n") << QStringList{"ńa.wav", "nz.wav", "oa.wav"}
                               << QStringList{"nz.wav", "ńa.wav", "oa.wav"};
    QTest::newRow("ó after o") << QStringList{"óa.wav", "oz.wav", "pa.wav"}
                               << QStringList{"oz.wav", "óa.wav", "pa.wav"};
    QTest::newRow("ś after s") << QStringList{"śa.wav", "sz.wav", "ta.wav"}
                               << QStringList{"sz.wav", "śa.wav", "ta.wav"};
    QTest::newRow("ź then ż after z") << QStringList{"ża.wav", "źa.wav", "zz.wav"}
                                      << QStringList{"zz.wav", "źa.wav", "ża.wav"};
    QTest::newRow("capitals in Polish order")
        << QStringList{"ŻA.wav", "Źa.wav", "ZZ.wav", "ćma.wav", "CZY.wav"}
        << QStringList{"CZY.wav", "ćma.wav", "ZZ.wav", "Źa.wav", "ŻA.wav"};
}

// The locale is checked first because under a Polish one the system's own collation could give the
// expected order, and the rows would then prove nothing about sortNames().
void TestFolder::order()
{
    // Windows takes its locale from the user's settings, never from the
    // environment: there the premise is a locale that is not Polish.
    if (testsupport::OnLinux)
        QCOMPARE(QLocale::system().language(), QLocale::C);
    else
        QVERIFY(QLocale::system().language() != QLocale::Polish);
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);

    // Sorts in place. QFETCH made a local copy, so the row's data stays as it was.
    folder::sortNames(input);
    QCOMPARE(input, expected);
}

void TestFolder::orderDoesNotDependOnTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C.UTF-8") << "C.UTF-8";
    QTest::newRow("en_US.UTF-8") << "en_US.UTF-8";
    QTest::newRow("pl_PL.UTF-8") << "pl_PL.UTF-8";
}

void TestFolder::orderDoesNotDependOnTheLocale()
{
    // The second bundled folder, listed by this program started afresh
    // under each locale.
    KIRELA_LINUX_ONLY("the locale taken from LC_ALL and LANG; Windows takes the user's settings");
    QFETCH(QString, locale);
    testsupport::ProcessOptions options;
    // LC_ALL outranks LANG, and LANGUAGE can override both for the choice of language. Setting the
    // first two and removing the third keeps the caller's environment from leaking into the child.
    options.environment.insert(QStringLiteral("LC_ALL"), locale);
    options.environment.insert(QStringLiteral("LANG"), locale);
    options.environment.remove(QStringLiteral("LANGUAGE"));
    options.timeoutMs = 30000;
    const testsupport::ProcessRun p = testsupport::runProcess(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--list"), QStringLiteral(KIRELA_SOURCE_DIR "/Zasoby/Zasoby_2")}, options);
    // Checked before the status and the output, which mean something only if the child ended
    // within its 30 seconds.
    QVERIFY(p.finished);
    QCOMPARE(p.status, 0);
    const QStringList lines = p.lines();
    // Proves that the child really took the locale; without this the three rows could all pass
    // under one. The part before the dot is used, so "pl_PL.UTF-8" becomes pl_PL and "C.UTF-8"
    // becomes C.
    QCOMPARE(lines.first(), QStringLiteral("LOCALE ") + QLocale(locale.section(QLatin1Char('.'), 0, 0)).name());
    // An order by code points would start with dą.wav and put ćma.wav fifth, after kó.wav. The
    // pair koń.wav and kó.wav shows that o and ó are told apart before any later letter is looked
    // at.
    QCOMPARE(lines.mid(1), QStringList({"ćma.wav", "dą.wav", "gę.wav", "koń.wav", "kó.wav", "ła.wav",
                                        "śpi.wav", "źle.wav", "ża.wav"}));
}

// A folder's recordings put in order only as far as asked for: the first
// nine, the first offending name and the whole list are those of the whole
// order, whatever order the folder gives.
void TestFolder::orderedAsFarAsAsked_data()
{
    QTest::addColumn<QStringList>("input"); // in the folder's order
    QTest::addColumn<QStringList>("notUtf8");

    const QStringList polish{"żaba.wav", "Źdźbło.wav", "zz.wav", "ćma.wav", "CZY.wav", "łąka.wav",
                             "lz.wav", "ósmy.wav", "oz.wav", "śliwa.wav", "sz.wav", "ąb.wav",
                             "AZ.wav", "Ba.wav", "ba.wav", "BA.wav"};
    QTest::newRow("sixteen, Polish letters and case") << polish << QStringList{};
    QStringList reversed = polish;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("the same in reverse") << reversed << QStringList{};
    QTest::newRow("nine") << polish.mid(0, 9) << QStringList{};
    QTest::newRow("one") << QStringList{"ba.wav"} << QStringList{};
    QTest::newRow("none") << QStringList{} << QStringList{};
    QStringList offenders = polish;
    // In the folder's order zo fia.wav is the first offender, but in sorted order it is a.wav. A
    // check that walked the unsorted input would report the wrong name.
    offenders << "zo fia.wav" << "a.wav" << "ą b.wav";
    QTest::newRow("offenders, the first past the ninth place") << offenders << QStringList{};
    const QString bad = Mark + QStringLiteral("aba.wav");
    QStringList undecodable = polish;
    // Again the two orders disagree: both names start with the mark, then "." comes before "b", so
    // the shorter name is the first offender although it was added last.
    undecodable << bad << Mark + QStringLiteral("a.wav");
    QTest::newRow("names not in UTF-8") << undecodable << QStringList{bad, Mark + QStringLiteral("a.wav")};
}

void TestFolder::orderedAsFarAsAsked()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, notUtf8);
    QStringList sorted = input;
    folder::sortNames(sorted);

    // Built from the unsorted input. The calls that follow ask for nine names, then for fewer,
    // then for the last one and then for all, so each must give the right answer whatever the
    // earlier ones have already put in order.
    const folder::Recordings names(input);
    QCOMPARE(names.size(), input.size());
    // With fewer than nine names mid() returns what there is, and first() must do the same: one
    // name for "one", an empty list for "none".
    QCOMPARE(names.first(9), sorted.mid(0, 9));
    QCOMPARE(names.first(1), sorted.mid(0, 1));
    // An empty list has no last name, and the index would be -1.
    if (!sorted.isEmpty())
        QCOMPARE(names.at(sorted.size() - 1), sorted.last());
    QCOMPARE(names.all(), sorted);

    const folder::NameCheck whole = folder::checkNames(sorted, notUtf8);
    // A fresh Recordings is used because the one above has been fully ordered by now; here the
    // check itself has to bring out the order it needs.
    const folder::NameCheck part = folder::checkNames(folder::Recordings(input), notUtf8);
    QCOMPARE(part.pass, whole.pass);
    QCOMPARE(part.kind, whole.kind);
    QCOMPARE(part.name, whole.name);
}

void TestFolder::decodeFileName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ASCII") << QByteArray("ba.wav") << "ba.wav" << true;
    // The literals are split after the escapes because \x takes as many hex digits as follow.
    // Unsplit, "\xBCaba" would be read as one escape, since a and b are hex digits.
    QTest::newRow("UTF-8 Polish") << QByteArray("\xC5\xBC" "aba.wav") << "żaba.wav" << true;
    QTest::newRow("a Windows byte for ż") << QByteArray("\xBF" "aba.wav") << Mark + "aba.wav" << false;
    QTest::newRow("one mark for each byte")
        << QByteArray("\xB3\xB9" "ka.wav") << Mark + Mark + "ka.wav" << false;
    // 0xC5 announces a second byte, but "." is not a continuation byte. Only the lead becomes a
    // mark and the dot is kept; swallowing it would damage the extension.
    QTest::newRow("cut-off sequence") << QByteArray("a\xC5" ".wav") << "a" + Mark + ".wav" << false;
    QTest::newRow("cut-off three-byte sequence")
        << QByteArray("a\xE2\x82" ".wav") << "a" + Mark + Mark + ".wav" << false;
    // Read loosely, C0 AF would give 0x2F, a slash, which must not appear in a file name. Both
    // bytes are refused and marked separately.
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF" ".wav") << Mark + Mark + ".wav" << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80" ".wav") << Mark + Mark + Mark + ".wav" << false;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x90\xB1" ".wav") << QString::fromUtf8("\xF0\x9F\x90\xB1.wav") << true;
    // EF BF BD is the proper encoding of U+FFFD, so the shown text has a mark while valid is true.
    // Callers have to go by the flag, not by the text.
    QTest::newRow("the mark itself is valid") << QByteArray("\xEF\xBF\xBD" ".wav") << Mark + ".wav" << true;
}

void TestFolder::decodeFileName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    // Starts as the opposite of the expected value, so a call that never wrote the flag would fail
    // the test.
    bool ok = !valid;
    QCOMPARE(folder::decodeFileName(bytes, &ok), shown);
    QCOMPARE(ok, valid);
}

void TestFolder::utf8Walker_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length"); // of the sequence at the start; 0 for none

    QTest::newRow("ASCII") << QByteArray("a") << 1;
    QTest::newRow("ą") << QByteArray("\xC4\x85") << 2;
    // The rows sit on both sides of each limit. C2 80 is U+0080, the first value that needs two
    // bytes, while C1 BF would be U+007F, which fits in one and so counts as overlong.
    QTest::newRow("lowest two-byte") << QByteArray("\xC2\x80") << 2;
    QTest::newRow("overlong two-byte C0") << QByteArray("\xC0\xAF") << 0;
    QTest::newRow("overlong two-byte C1") << QByteArray("\xC1\xBF") << 0;
    QTest::newRow("lowest three-byte") << QByteArray("\xE0\xA0\x80") << 3;
    // E0 9F BF would be U+07FF, which fits in two bytes; the row before it is U+0800, the lowest
    // value allowed three.
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x9F\xBF") << 0;
    QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF") << 3;
    QTest::newRow("first surrogate") << QByteArray("\xED\xA0\x80") << 0;
    QTest::newRow("last surrogate") << QByteArray("\xED\xBF\xBF") << 0;
    QTest::newRow("first after the surrogates") << QByteArray("\xEE\x80\x80") << 3;
    QTest::newRow("lowest four-byte") << QByteArray("\xF0\x90\x80\x80") << 4;
    QTest::newRow("overlong four-byte") << QByteArray("\xF0\x8F\xBF\xBF") << 0;
    QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << 4;
    // Would be U+110000, one past the last code point, so the limit lies in the second byte: 8F is
    // accepted after F4 and 90 is not.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0;
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << 0;
    QTest::newRow("byte FF") << QByteArray("\xFF") << 0;
    QTest::newRow("stray continuation") << QByteArray("\x80") << 0;
    QTest::newRow("cut short") << QByteArray("\xE2\x82") << 0;
}

void TestFolder::utf8Walker()
{
    // The walker, and the two that step with it: the scan's decoding and
    // the upper-casing, which leaves bytes that are not UTF-8 as they are.
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    // A Polish letter follows, so that no sequence is cut by the end.
    const QByteArray text = bytes + "\xC5\xBC" "a";
    QCOMPARE(folder::utf8SequenceLength(reinterpret_cast<const unsigned char *>(text.constData()),
                                        text.size()),
             length);

    bool valid = false;
    const QString shown = folder::decodeFileName(bytes, &valid);
    // Works because each row holds either exactly one whole sequence or none. A row with two
    // characters would be valid, yet its length would cover only the first.
    QCOMPARE(valid, length == bytes.size());
    // This holds as long as no row encodes U+FFFD itself, which would show a mark while its length
    // is 3.
    QCOMPARE(shown.contains(QChar::ReplacementCharacter), length == 0);

    const QByteArray upper = upperPolishUtf8(text);
    // Whatever came before, ż (C5 BC) must become Ż (C5 BB) and a must become A. After the cut-off
    // E2 82 this fails if the walk takes C5 for a part of the broken sequence.
    QVERIFY(upper.endsWith("\xC5\xBB" "A"));
    if (length == 0)
        QCOMPARE(upper, bytes + "\xC5\xBB" "A");
}

void TestFolder::namesNotInUtf8AreListedAndReported()
{
    KIRELA_LINUX_ONLY("file names that are not UTF-8; Windows names are UTF-16 characters");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray d = QFile::encodeName(tmp.path());
    // "żaba" and "łąka" as an old Windows archive stores them.
    const QList<QByteArray> raw{QByteArray("ba.wav"), QByteArray("\xBF" "aba.wav"),
                                QByteArray("\xB3\xB9" "ka.WAV"), QByteArray("\xBF" "aba.mp3"),
                                QByteArray(".\xBF" "a.wav")};
    // Qt cannot remove these names itself.
    const auto removeRaw = qScopeGuard([&] {
        // The guard is declared after the temporary folder and so runs before the folder's own
        // removal, which needs it empty. It also runs when a failed QVERIFY leaves the test early.
        for (const QByteArray &name : raw)
            testsupport::removeFileByBytes(d + '/' + name);
    });
    for (const QByteArray &name : raw)
        QVERIFY(touchRaw(d, name));

    QStringList notUtf8;
    const QStringList listed = folder::listRecordings(tmp.path(), &notUtf8);
    const QString zaba = Mark + QStringLiteral("aba.wav");
    const QString laka = Mark + Mark + QStringLiteral("ka.WAV");
    // Of the five files the .mp3 and the one with a leading dot drop out. Both are undecodable
    // too, and the comparison of notUtf8 below shows that names left out of the listing are not
    // reported.
    QCOMPARE(listed.size(), 3);
    QVERIFY(listed.contains(QStringLiteral("ba.wav")));
    QVERIFY(listed.contains(zaba));
    QVERIFY(listed.contains(laka));
    QCOMPARE(QSet<QString>(notUtf8.begin(), notUtf8.end()), QSet<QString>({zaba, laka}));
    // Reported as the first offender in list order.
    const folder::NameCheck check = folder::checkNames(listed, notUtf8);
    QVERIFY(!check.pass);
    QCOMPARE(check.kind, NameOffence::NotUtf8);
    // The order of the two undecodable names is not fixed here. Whichever stands earlier in the
    // listing must be the one reported, and ba.wav is no offender at any place.
    QCOMPARE(check.name, listed.at(listed.indexOf(zaba) < listed.indexOf(laka) ? listed.indexOf(zaba)
                                                                                 : listed.indexOf(laka)));
    // Listing without asking for them still shows them.
    QCOMPARE(folder::listRecordings(tmp.path()), listed);
}

void TestFolder::onlyRegularVisibleRecordingsAreListed_data()
{
    QTest::addColumn<bool>("posixEntries");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("files and folders") << false << QStringList({"ba.wav", "BE.WAV", "Ci.Wav"});
    QTest::newRow("links and a pipe too") << true << QStringList({"ba.wav", "BE.WAV", "Ci.Wav", "link.wav"});
}

void TestFolder::onlyRegularVisibleRecordingsAreListed()
{
    QFETCH(bool, posixEntries);
    QFETCH(QStringList, listed);
    if (posixEntries)
        KIRELA_LINUX_ONLY("a FIFO, and symbolic links made without special rights");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString dir = tmp.path() + QStringLiteral("/syl");
    // Creates the folder under test and, inside it, a subfolder whose name looks like a recording.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/x.wav")));
    // A failed QVERIFY in the lambda returns from the lambda only: the test is marked as failed,
    // but its body goes on. The file is closed when f goes out of scope at the end of each call.
    auto touch = [&](const QString &name) {
        QFile f(dir + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    };
    touch(QStringLiteral("ba.wav"));
    touch(QStringLiteral("BE.WAV"));
    touch(QStringLiteral("Ci.Wav"));
    touch(QStringLiteral("ba.mp3"));
    touch(QStringLiteral("wav"));
    touch(QStringLiteral(".ha.wav"));
    touch(QStringLiteral(".wav"));
    touch(QStringLiteral("ba.wav.txt"));
    QDir().mkpath(tmp.path() + QStringLiteral("/other"));
    if (posixEntries) {
        // Relative targets are resolved from the link's own folder, so "../other" is the folder
        // made above. Of the three links only this one leads to a regular file, and only it is
        // expected in the list.
        QVERIFY(testsupport::makeSymbolicLink(QStringLiteral("ba.wav"), dir + QStringLiteral("/link.wav")));
        QVERIFY(testsupport::makeSymbolicLink(QStringLiteral("missing.wav"), dir + QStringLiteral("/dead.wav")));
        QVERIFY(testsupport::makeSymbolicLink(QStringLiteral("../other"), dir + QStringLiteral("/dirlink.wav")));
        // A pipe must be neither listed nor opened: opening it would block.
        QVERIFY(testsupport::makePipe(dir + QStringLiteral("/pipe.wav")));
    }

    QCOMPARE(folder::listRecordings(dir), listed);
    // With and without the trailing delimiter alike.
    QCOMPARE(folder::listRecordings(dir + platform::PathDelimiter), listed);
}

void TestFolder::missingOrFileFolderGivesNothing()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString file = tmp.path() + QStringLiteral("/ba.wav");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(folder::listRecordings(tmp.path() + QStringLiteral("/nothing")).isEmpty());
    QVERIFY(folder::listRecordings(file).isEmpty());
    // A NUL in the text does not cut it short to another folder.
    QVERIFY(folder::listRecordings(tmp.path() + QChar(0) + QStringLiteral("/nothing")).isEmpty());
    // The control for the checks above: the folder does hold a recording, even an empty file
    // counts, and a path cut at the NUL would have listed it.
    QCOMPARE(folder::listRecordings(tmp.path()), QStringList{"ba.wav"});
}

void TestFolder::listingPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    const QString d = platform::PathDelimiter;
    // An empty text becomes a lone delimiter. The other rows show that one is added where it is
    // lacking and not doubled where it is present.
    QTest::newRow("empty text lists the root") << "" << d;
    QTest::newRow("relative") << "Zasoby" << "Zasoby" + d;
    QTest::newRow("already delimited") << d + "a" + d + "b" + d << d + "a" + d + "b" + d;
}

void TestFolder::listingPath()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QCOMPARE(folder::listingPath(text), path);
}

int main(int argc, char **argv)
{
    // "--list FOLDER": print the locale and the folder's recordings in list
    // order, one a line.
    if (argc == 3 && qstrcmp(argv[1], "--list") == 0) {
        // This branch comes before the environment is changed below. Otherwise each child would
        // list under C.UTF-8, whatever locale its parent had set for it.
        QCoreApplication app(argc, argv);
        std::printf("LOCALE %s\n", qPrintable(QLocale::system().name()));
        for (const QString &name : folder::listRecordings(QString::fromUtf8(argv[2])))
            std::printf("%s\n", name.toUtf8().constData());
        return 0;
    }
    // The rest runs under the C locale, the default of many small systems,
    // where an order by code points would be wrong.
    qputenv("LC_ALL", "C.UTF-8");
    // Set before the application object is created, because Qt takes the system locale from the
    // environment as it starts up.
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LANGUAGE");
    QCoreApplication app(argc, argv);
    TestFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folder.moc"
