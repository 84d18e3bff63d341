// Tile captions from the folder's list, and the SPACE key's letter case.

#include "board/board.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/upper_polish.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using testsupport::padded;
using testsupport::tileCaptions;

// Copies the board's SavedCaptions into a QStringList, so that QCOMPARE can hold it against the
// same expected list as the tiles.
QStringList saved()
{
    return QStringList(FOperacje->board()->SavedCaptions.begin(), FOperacje->board()->SavedCaptions.end());
}

} // namespace

// Every test starts from the fresh session of init(), with three recordings loaded, and cleanup()
// drops it. Tests that need other names call loadFolder(), press SPACE through a key event or
// FormKeyPress(), and then read back the tile captions and the flags TilesUpper and PresentUpper.
class TestCaptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void upperPolish_data();
    void upperPolish();
    void upperPolishKeepsInvalidBytes();

    void load_data();
    void load();
    void spaceSwitchesTheBoard();
    void otherKeysChangeNothing();
    void spaceOnEmptyBoardStillSwitches();
    void reloadWhileUpper();
    void spaceSwitchesThePresentedSyllable();

private:
    // Points the folder text at a folder holding `names`.
    void loadFolder(const QStringList &names);

    // Renewed for every test function and data row. otherKeysChangeNothing() expects both flags at
    // 0 without setting them, so a session must not outlive its test.
    std::unique_ptr<testsupport::Session> session_;
    // Numbers the subfolders f1, f2 and so on, so that a load finds no files from an earlier call.
    int folders_ = 0;
};

void TestCaptions::initTestCase()
{
    testsupport::initApp();
}

void TestCaptions::init()
{
    // reloadWhileUpper() and otherKeysChangeNothing() work on these three names without loading a
    // folder first.
    session_ = std::make_unique<testsupport::Session>(QStringList{"ba.wav", "be.wav", "bi.wav"});
    QVERIFY(session_->isValid());
    showMainWindow();
}

void TestCaptions::cleanup()
{
    session_.reset();
}

// The recordings are written before the text is set, because the tests read the captions straight
// after this call. The load has to happen within setText(), with the files already on disk.
void TestCaptions::loadFolder(const QStringList &names)
{
    const QString dir = session_->path() + QStringLiteral("/f%1").arg(++folders_);
    QDir().mkpath(dir);
    testsupport::writeRecordings(dir, names);
    FParametry->DEKatalog->setText(dir);
}

void TestCaptions::upperPolish_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::newRow("się") << "się" << "SIĘ";
    QTest::newRow("żółw") << "żółw" << "ŻÓŁW";
    QTest::newRow("ść") << "ść" << "ŚĆ";
    QTest::newRow("all nine") << "ąćęłńśóżź" << "ĄĆĘŁŃŚÓŻŹ";
    QTest::newRow("Ala") << "Ala" << "ALA";
    QTest::newRow("b2") << "b2" << "B2";
    QTest::newRow("already upper") << "ĆMA" << "ĆMA";
    QTest::newRow("hyphen inside") << "ma-ma" << "MA-MA";
    QTest::newRow("hyphen before Polish letter") << "-ąba" << "-ĄBA";
    QTest::newRow("trailing hyphen") << "ma-" << "MA-";
    QTest::newRow("underscore, apostrophe, bracket") << "a_b'c(d)" << "A_B'C(D)";
    // Only ASCII and the nine Polish letters change. QString::toUpper() would fail here, as it
    // turns ß into SS.
    QTest::newRow("other letters unchanged") << "äöüéß" << "äöüéß";
    // Longer UTF-8 sequences have to be stepped over whole, with the letters after them still
    // converted.
    QTest::newRow("three- and four-byte characters") << "a€b😀c" << "A€B😀C";
    QTest::newRow("empty") << "" << "";
}

void TestCaptions::upperPolish()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(UpperPolish(text), upper);
}

void TestCaptions::upperPolishKeepsInvalidBytes()
{
    // A lone lead byte, a stray continuation byte and a cut sequence pass
    // unchanged, and the letters around them are still upper-cased.
    QCOMPARE(upperPolishUtf8(QByteArray("a\xC4" "b\x85" "c\xC5", 6)),
             QByteArray("A\xC4" "B\x85" "C\xC5", 6));
    // Here the odd byte stands between two complete letters: both pairs are converted, each second
    // byte dropping by one, and 0xFF stays in its place.
    QCOMPARE(upperPolishUtf8(QByteArray("\xC4\x85\xFF\xC5\x82")), QByteArray("\xC4\x84\xFF\xC5\x81"));
}

void TestCaptions::load_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // The names are given out of order and expected sorted. padded() fills the list up to the
    // length that tileCaptions() returns.
    QTest::newRow("three") << QStringList{"bi.wav", "ba.wav", "be.wav"}
                           << padded({"ba", "be", "bi"});
    // Twelve files, sa to sl, against nine tiles: only sa to si are expected, so this list needs
    // no padding.
    QStringList twelve, first;
    for (int i = 0; i < 12; ++i) {
        twelve << QStringLiteral("s%1.wav").arg(QChar(u'a' + i));
        if (i < 9)
            first << QStringLiteral("s%1").arg(QChar(u'a' + i));
    }
    QTest::newRow("twelve") << twelve << first;
    // "ma.ma.wav" is cut to "ma", and the extension is accepted in capitals too.
    QTest::newRow("up to the first full stop") << QStringList{"ma.ma.wav", "Ala.WAV"}
                                               << padded({"Ala", "ma"});
    QTest::newRow("none") << QStringList{} << padded({});
}

// Straight after a load the tiles and SavedCaptions must agree, since SPACE later goes back to the
// written form.
void TestCaptions::load()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    loadFolder(names);
    QCOMPARE(tileCaptions(), expected);
    QCOMPARE(saved(), expected);
}

void TestCaptions::spaceSwitchesTheBoard()
{
    loadFolder({"Ala.wav", "się.wav", "ma-ma.wav"});
    const QStringList written = padded({"Ala", "ma-ma", "się"});
    QCOMPARE(tileCaptions(), written);

    QTest::keyClick(FOperacje, Qt::Key_Space);
    QCOMPARE(FOperacje->board()->TilesUpper, 1);
    QCOMPARE(tileCaptions(), padded({"ALA", "MA-MA", "SIĘ"}));
    QTest::keyClick(FOperacje, Qt::Key_Space);
    QCOMPARE(FOperacje->board()->TilesUpper, 0);
    QCOMPARE(tileCaptions(), written);
    // No syllable is presented in this test, so SPACE has to leave the presentation's own flag
    // alone.
    QCOMPARE(FOperacje->board()->PresentUpper, 0);
}

void TestCaptions::otherKeysChangeNothing()
{
    const QStringList before = tileCaptions();
    QTest::keyClick(FOperacje, Qt::Key_A);
    QTest::keyClick(FOperacje, Qt::Key_Return);
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char('x'));
    QCOMPARE(tileCaptions(), before);
    QCOMPARE(FOperacje->board()->TilesUpper, 0);
    QCOMPARE(FOperacje->board()->PresentUpper, 0);
}

void TestCaptions::spaceOnEmptyBoardStillSwitches()
{
    loadFolder({});
    // The flag turns even though there is no caption to change.
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(FOperacje->board()->TilesUpper, 1);
    QCOMPARE(tileCaptions(), padded({}));
}

void TestCaptions::reloadWhileUpper()
{
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(tileCaptions(), padded({"BA", "BE", "BI"}));

    // A reload puts the written form up and leaves the flag at 1, so the
    // next SPACE changes nothing visible and the one after shows upper case.
    loadFolder({"żu.wav", "ko.wav"});
    const QStringList written = padded({"ko", "żu"});
    QCOMPARE(tileCaptions(), written);
    QCOMPARE(FOperacje->board()->TilesUpper, 1);
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    // The flag goes from 1 to 0 and the tiles get the written form, which they already had.
    QCOMPARE(FOperacje->board()->TilesUpper, 0);
    QCOMPARE(tileCaptions(), written);
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(tileCaptions(), padded({"KO", "ŻU"}));
}

void TestCaptions::spaceSwitchesThePresentedSyllable()
{
    loadFolder({"Ala.wav", "żółw.wav"});
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));

    // The board as a press on P2 leaves it: tiles hidden, P2's caption
    // presented in the board's case.
    for (CaptionPanel *tile : FOperacje->tiles())
        tile->hide();
    // Links the presented caption to its tile, through which the written form is found again.
    FOperacje->board()->PresentedTile = FOperacje->P2;
    // SPACE was pressed above, so this copies a 1, and the caption copied next is already in upper
    // case.
    FOperacje->board()->PresentUpper = FOperacje->board()->TilesUpper;
    FOperacje->PFull->setCaption(FOperacje->P2->caption());
    FOperacje->PFull->show();
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ŻÓŁW"));

    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(FOperacje->board()->PresentUpper, 0);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("żółw"));
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ŻÓŁW"));
    // The hidden board keeps its case and its flag.
    QCOMPARE(FOperacje->board()->TilesUpper, 1);
    QCOMPARE(tileCaptions(), padded({"ALA", "ŻÓŁW"}));

    // Without a presented tile the written form cannot be found: no change.
    FOperacje->board()->PresentedTile = nullptr;
    FOperacje->board()->FormKeyPress(FOperacje, QLatin1Char(' '));
    // The flag itself still turns, from 1 to 0. Only the caption stays as it was.
    QCOMPARE(FOperacje->board()->PresentUpper, 0);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ŻÓŁW"));
}

// The tests send key events to real widgets, so they need the full application object.
QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
