// "Składanie" on the board: the round of words, the building of each from
// the tiles, the word whole, the summary; the step's refusal and its greyed
// item; "Wymieszaj kafelki".

#include "app/described_item.h"
#include "app/startup.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "board/step_skladanie.h"
#include "board/summary_panel.h"
#include "platform/pointer.h"
#include "settings/u_parametry.h"
#include "support/board_steps.h"
#include "support/fixture.h"
#include "support/scripted.h"
#include "support/wav.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using testsupport::centreOf;
using testsupport::pressAt;
using testsupport::scripted;

namespace {

// The sound output that notes which recording each playback was of.
class HeardOutput : public testsupport::RecordingOutput {
public:
    // Names played since the last call of look(), which empties the list. A test that wants to see
    // a playback must look once after each step.
    QStringList heard;
    void playRecording(const QString &recording, const QString &copyPath) override
    {
        // Strips the last suffix and no more, so ma-ma.wav is noted as "ma-ma" and a.1.wav would
        // be "a.1". The tables therefore expect the file's hyphenated name as heard, "a-pa", while
        // the word sought reads "apa".
        heard << QFileInfo(recording).completeBaseName();
        RecordingOutput::playRecording(recording, copyPath);
    }
};

// The cast is unchecked: it relies on the step registered under this title being a SkladanieStep,
// and on the windows being open, since the board is reached through FOperacje.
SkladanieStep *buildingStep()
{
    return static_cast<SkladanieStep *>(FOperacje->board()->stepNamed(QStringLiteral("Składanie")));
}

// What the child sees and hears: where the board is, the word sought, the
// part built and its marked tiles, a dimmed tile, the recordings heard
// since the last look, whether a call waits, and the menu.
QString look(HeardOutput &sound)
{
    using P = Board::Phase;
    // Not a pure reading: the recordings heard are cleared on the way, so a second call in the
    // same state would give heard=-. The phases not told apart below all read as "board".
    Board *b = FOperacje->board();
    const P phase = b->phase();
    QString view = QStringLiteral("board");
    if (phase == P::Summary)
        view = QStringLiteral("summary(%1|%2)").arg(b->PBrawo->title(), b->PBrawo->line());
    else if (phase == P::Locked || phase == P::Open || phase == P::ReplayLock)
        view = QStringLiteral("%1(%2)").arg(phase == P::Locked       ? QStringLiteral("locked")
                                            : phase == P::ReplayLock ? QStringLiteral("replay")
                                                                     : QStringLiteral("open"),
                                            FOperacje->PFull->caption());
    // The word sought is null once the last word of a round is built, and reads as "-". It moves
    // on as soon as a word is complete: with apa still shown whole, sought is already mama.
    const SkladanieStep *s = buildingStep();
    const words::Word *sought = s->round().sought();
    const QLabel *built = s->builtLabel();
    QStringList marks;
    QString dim = QStringLiteral("-");
    const auto tiles = FOperacje->tiles();
    for (int k = 0; k < 9; ++k) {
        if (s->marked(k))
            marks << QString::number(k + 1);
        // There is no direct query for dimming, so a tile's face is compared with that of P9,
        // which stays empty in the four-syllable set the tables use. Marked tiles are left out
        // because their face may differ for that reason, so a wrong press on a marked tile does
        // not show here. If several tiles differed, the last would be named.
        if (!s->marked(k) && tiles[std::size_t(k)]->face() != FOperacje->P9->face())
            dim = QString::number(k + 1);
    }
    // Joined before the clearing below, or the text would come out empty.
    const QString said = sound.heard.isEmpty() ? QStringLiteral("-") : sound.heard.join(QLatin1Char(','));
    sound.heard.clear();
    // After the first right press in a round this gives "board sought=apa built=a marks=1 dim=-
    // heard=- call=S pointer=shown". R means that a call of the word is waiting, S that none is. A
    // hidden label counts as nothing built, whatever text it still holds. The expected strings are
    // compared whole, so a change of this format has to be made in building_data() too.
    return QStringLiteral("%1 sought=%2 built=%3 marks=%4 dim=%5 heard=%6 call=%7 pointer=%8")
        .arg(view, sought ? sought->text : QStringLiteral("-"),
             built && built->isVisible() ? built->text() : QStringLiteral("-"),
             marks.isEmpty() ? QStringLiteral("-") : marks.join(QLatin1Char(',')), dim, said,
             QLatin1String(b->callPending() ? "R" : "S"),
             QLatin1String(platform::cursorCount() >= 0 ? "shown" : "hidden"));
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each row of building_data(), so
// every row starts from fresh windows, a fresh folder and the first step.
class TestWordBuilding : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void init();
    void cleanup();

    void building_data();
    void building();
    void builtPartForTheScreenReader();
    void needsTheVoice();
    void greyedWithoutWords();
    void mixedTiles();

private:

    // The platform holds a bare pointer to this object from init() to cleanup(). It outlives the
    // rows, so init() has to empty it.
    HeardOutput sound_;
    std::unique_ptr<testsupport::Session> session_;
};

// The order matters: the folders first, with the windows held back, then TEMP and the sound
// output, and the windows last, so that whatever they do on opening already meets the test's own
// surroundings.
void TestWordBuilding::init()
{
    // The board: a (kept as a.1.wav), ma, pa, ta on P1..P4. The words offered
    // are apa, mama and tama, in that order; "ma-to" has a syllable that is
    // not on the board and "ma--ma" is no word.
    session_ = std::make_unique<testsupport::Session>(
        testsupport::Session::Folders{
            {QStringLiteral("Zasoby/Zasoby_1"), QStringList{"ma.wav", "pa.wav", "a.1.wav", "ta.wav"}},
            {QStringLiteral("Zasoby/Zasoby_1/wyrazy"),
             QStringList{"ma-ma.wav", "a-pa.wav", "ta-ma.wav", "ma-to.wav", "ma--ma.wav"}},
            {QStringLiteral("Zasoby/Zasoby_2"), QStringList{"ko.wav", "ty.wav"}}},
        testsupport::Session::Open::Later);
    QVERIFY(session_->isValid());
    QDir(session_->path()).mkdir(QStringLiteral("temp"));
    // Temporary copies go into the session's own folder instead of the machine's TEMP.
    qputenv("TEMP", QFile::encodeName(session_->path() + QStringLiteral("/temp")));
    sound_ = {};
    platform::setSoundOutput(&sound_);
    session_->openWindows();
    showMainWindow();
    FOperacje->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
    Board *b = FOperacje->board();
    // With this source the round runs apa, mama, tama, the order the tables count on. mixedTiles()
    // puts its own source in its place.
    b->setRandomSource(scripted({}));
    // The tables tick every timer themselves, whatever the machine's pace.
    for (QTimer *t : {b->Timer1, b->TimerOpozniacz, b->TimerPomylka, b->TimerBrawo})
        t->setInterval(3600 * 1000);
}

void TestWordBuilding::cleanup()
{
    // The count belongs to the whole process, not to the session. A row such as "a repeated
    // syllable" ends while the word is locked and the pointer hidden; without this loop the next
    // row would start with pointer=hidden.
    while (platform::cursorCount() < 0)
        platform::showCursor(true);
    // The windows go first, while the output they play through is still set; then the output is
    // withdrawn, and the session is dropped last.
    session_->closeWindows();
    platform::setSoundOutput(nullptr);
    qunsetenv("TEMP");
    session_.reset();
}


// Each row is two lists of equal length: states[i] is what look() must give after steps[i]. A step
// added to one list needs its state in the other, as building() indexes both by the same number.
void TestWordBuilding::building_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    const auto at = [](const QString &view, const QString &sought, const QString &rest) {
        return QStringLiteral("%1 sought=%2 %3").arg(view, sought, rest);
    };
    // The rest of the line for the four recurring situations: a word just chosen with its call
    // waiting, the call made, the whole word shown with the pointer hidden, and the same word once
    // the lock has ended. The %1 in two of them is the recording heard.
    const QString calling = QStringLiteral("built=- marks=- dim=- heard=- call=R pointer=shown");
    const QString called = QStringLiteral("built=- marks=- dim=- heard=%1 call=S pointer=shown");
    const QString locked = QStringLiteral("built=- marks=- dim=- heard=%1 call=S pointer=hidden");
    const QString open = QStringLiteral("built=- marks=- dim=- heard=- call=S pointer=shown");

    // Tiles 1 and 3 are a and pa. The press that completes apa locks the board without a sound;
    // a-pa is heard at tickDelay, tick1 opens the board, and a press on the full word goes on to
    // mama, whose call waits in its turn.
    QTest::newRow("the word a second after the choice, built, presented whole, heard after the delay")
        << QStringList{"step Składanie", "tickCall", "tile 1", "tile 3", "tickDelay", "tick1", "full", "tickCall"}
        << QStringList{at("board", "apa", calling), at("board", "apa", called.arg("a-pa")),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("locked(apa)", "mama", locked.arg("-")), at("locked(apa)", "mama", locked.arg("a-pa")),
                       at("open(apa)", "mama", open), at("board", "mama", calling),
                       at("board", "mama", called.arg("ma-ma"))};
    // Builds apa without waiting for its call: the first right press drops the waiting call, so
    // the state goes from call=R to call=S with nothing heard. Five steps, ending at mama.
    const QStringList toMama{"step Składanie", "tile 1", "tile 3", "tick1", "full"};
    // Mama takes ma from tile 2 twice. The first press marks the tile, and the second must still
    // count as right although the tile is already marked.
    QTest::newRow("a repeated syllable: the same tile twice")
        << toMama + QStringList{"tile 2", "tile 2"}
        << QStringList{at("board", "apa", calling),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("locked(apa)", "mama", locked.arg("-")), at("open(apa)", "mama", open),
                       at("board", "mama", calling),
                       at("board", "mama", "built=ma marks=2 dim=- heard=- call=S pointer=shown"),
                       at("locked(mama)", "tama", locked.arg("-"))};
    // Tile 3 is the right next syllable, yet its first press changes nothing because tile 2 is
    // still dimmed. After tickWrong the dimming is gone, a-pa has been played, and the same press
    // completes the word.
    QTest::newRow("a wrong press in the middle keeps the part built and plays the word again")
        << QStringList{"step Składanie", "tile 1", "tile 2", "tile 3", "tickWrong", "tile 3"}
        << QStringList{at("board", "apa", calling),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("board", "apa", "built=a marks=1 dim=2 heard=- call=S pointer=shown"),
                       at("board", "apa", "built=a marks=1 dim=2 heard=- call=S pointer=shown"),
                       at("board", "apa", "built=a marks=1 dim=- heard=a-pa call=S pointer=shown"),
                       at("locked(apa)", "mama", locked.arg("-"))};
    // After a the word needs pa, so tile 1 again is wrong. look() does not report a dimmed tile
    // that is marked, which leaves the replay of a-pa at tickWrong as the visible sign of the
    // mistake.
    QTest::newRow("a wrong press on a marked tile")
        << QStringList{"step Składanie", "tile 1", "tile 1", "tickWrong"}
        << QStringList{at("board", "apa", calling),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("board", "apa", "built=a marks=1 dim=- heard=a-pa call=S pointer=shown")};
    // Posłuchaj uses up the waiting call, hence call=S straight after it. Enter works in the
    // middle of a word too and leaves the part built as it was.
    QTest::newRow("Posłuchaj and Enter play the word at once")
        << QStringList{"step Składanie", "posluchaj", "tile 1", "enter"}
        << QStringList{at("board", "apa", calling), at("board", "apa", called.arg("a-pa")),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("board", "apa", "built=a marks=1 dim=- heard=a-pa call=S pointer=shown")};
    // Upper case chosen during building carries over to the whole word, APA, and each further
    // SPACE switches it back or forth. The replay plays a-pa, the word on show, although the word
    // sought is already mama.
    QTest::newRow("SPACE: the word whole and the part built in upper case; the replay button plays the word")
        << QStringList{"step Składanie", "tile 1", "space", "tile 3", "tick1", "space", "space", "replay"}
        << QStringList{at("board", "apa", calling),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("board", "apa", "built=A marks=1 dim=- heard=- call=S pointer=shown"),
                       at("locked(APA)", "mama", locked.arg("-")), at("open(APA)", "mama", open),
                       at("open(apa)", "mama", open), at("open(APA)", "mama", open),
                       at("replay(APA)", "mama", locked.arg("a-pa"))};
    // Apa and mama are built without a mistake. For tama, tile 4 gives ta, tile 3 is a wrong
    // press, and tile 2 then completes it: 2 of 3 at the first try. With no word left, sought is
    // "-" until tickBrawo starts a new round at apa.
    const QStringList round = toMama + QStringList{"tile 2", "tile 2", "tick1", "full", "tile 4", "tile 3",
                                                   "tickWrong", "tile 2", "tick1", "full"};
    QTest::newRow("the summary counts the words built at the first try; then the next round")
        << round + QStringList{"tickBrawo"}
        << QStringList{at("board", "apa", calling),
                       at("board", "apa", "built=a marks=1 dim=- heard=- call=S pointer=shown"),
                       at("locked(apa)", "mama", locked.arg("-")), at("open(apa)", "mama", open),
                       at("board", "mama", calling),
                       at("board", "mama", "built=ma marks=2 dim=- heard=- call=S pointer=shown"),
                       at("locked(mama)", "tama", locked.arg("-")), at("open(mama)", "tama", open),
                       at("board", "tama", calling),
                       at("board", "tama", "built=ta marks=4 dim=- heard=- call=S pointer=shown"),
                       at("board", "tama", "built=ta marks=4 dim=3 heard=- call=S pointer=shown"),
                       at("board", "tama", "built=ta marks=4 dim=- heard=ta-ma call=S pointer=shown"),
                       at("locked(tama)", "-", locked.arg("-")), at("open(tama)", "-", open),
                       at("summary(Brawo!|Za pierwszym razem: 2 z 3)", "-", "built=- marks=- dim=- heard=- call=S pointer=shown"),
                       at("board", "apa", calling)};
}

void TestWordBuilding::building()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    for (int i = 0; i < steps.size(); ++i) {
        testsupport::BoardSteps(session_->path(), &sound_).run(steps[i]);
        // A failed check inside run() returns from run() alone, so the failure has to be noticed
        // here, or the remaining steps would go on from a wrong state.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(look(sound_), states[i]);
    }
    // Checked once for the whole row, so wrong presses are covered as well: they must not raise an
    // alert sound.
    QCOMPARE(sound_.alerts, 0);
}

void TestWordBuilding::builtPartForTheScreenReader()
{
    // The part built is shown in the presentation's font and named for the
    // screen reader; the tiles keep their names.
    FOperacje->stepAction(QStringLiteral("Składanie"))->trigger();
    // P1 holds a, the first syllable of apa, so this one press is enough to bring up the label.
    pressAt(centreOf(FOperacje->P1));
    const QLabel *built = buildingStep()->builtLabel();
    QVERIFY(built && built->isVisible());
    QCOMPARE(built->text(), QStringLiteral("a"));
    QCOMPARE(built->accessibleName(), QStringLiteral("Złożone: a"));
    QCOMPARE(built->font().family(), FOperacje->PFull->font().family());
    QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(FOperacje->P1);
    QVERIFY(tile);
    QCOMPARE(tile->text(QAccessible::Name), QStringLiteral("a"));
    // builtLabel() hands out a const pointer, while the accessibility query takes a plain QObject
    // pointer. The label is only read here.
    QAccessibleInterface *part = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(built));
    QVERIFY(part);
    QCOMPARE(part->text(QAccessible::Name), QStringLiteral("Złożone: a"));
    // It stands inside the board, over the tiles.
    QVERIFY(FOperacje->clientArea()->rect().contains(built->geometry()));
}

void TestWordBuilding::needsTheVoice()
{
    FParametry->CBNoGlos->setChecked(true);
    // Emptied so that the single message counted below can come from nothing but the refused step.
    session_->log.messages.clear();
    FOperacje->stepAction(QStringLiteral("Składanie"))->trigger();
    QCOMPARE(session_->log.messages.size(), 1);
    QCOMPARE(session_->log.messages[0].title, QStringLiteral("Kirela"));
    QCOMPARE(session_->log.messages[0].text,
             QStringLiteral("Składanie potrzebuje głosu. Odznacz „wyłącz głos” w Ustawieniach."));
    QCOMPARE(FOperacje->board()->step()->title(), QStringLiteral("Powtarzanie"));
    // The menu's check mark must agree with the step still in force, not stay on the refused item
    // that was just triggered.
    QVERIFY(FOperacje->stepAction(QStringLiteral("Powtarzanie"))->isChecked());
    QVERIFY(!FOperacje->board()->callPending());
}

void TestWordBuilding::greyedWithoutWords()
{
    QAction *item = FOperacje->stepAction(QStringLiteral("Składanie"));
    QVERIFY(item->isEnabled());
    QVERIFY(item->statusTip().isEmpty());
    // Choose it, then a set without words: back to the first step, and the
    // item greyed with the reason.
    item->trigger();
    // Leaves a part built and a tile marked, so that the checks further down prove that the change
    // of set clears them.
    pressAt(centreOf(FOperacje->P1));
    FParametry->DEKatalog->setText(session_->path() + QStringLiteral("/Zasoby/Zasoby_2"));
    QCOMPARE(FOperacje->board()->step()->title(), QStringLiteral("Powtarzanie"));
    QVERIFY(FOperacje->stepAction(QStringLiteral("Powtarzanie"))->isChecked());
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->statusTip(), practice::noWordsDescription());
    // The reason is kept twice: as the status tip, and as a property from which the accessible
    // description is to be had. Both have to follow the set.
    QCOMPARE(item->property(AccessibleDescription).toString(), practice::noWordsDescription());
    // The screen reader finds the greyed item in the menu, with the reason.
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(FOperacje->MenuCwiczenie);
    QVERIFY(menu);
    // This interface is kept and asked again after the set with words returns, so it must give the
    // item's present state and not that of the moment it was found.
    QAccessibleInterface *found = nullptr;
    for (int i = 0; i < menu->childCount(); ++i) {
        if (menu->child(i) && menu->child(i)->text(QAccessible::Name) == QStringLiteral("Składanie"))
            found = menu->child(i);
    }
    QVERIFY(found);
    QCOMPARE(found->role(), QAccessible::MenuItem);
    QVERIFY(found->state().disabled);
    QVERIFY(found->state().checkable);
    QCOMPARE(found->text(QAccessible::Description), practice::noWordsDescription());
    QVERIFY(!buildingStep()->builtLabel()->isVisible());
    for (int k = 0; k < 9; ++k)
        QVERIFY(!buildingStep()->marked(k));
    // Back to the set with words: offered again.
    FParametry->DEKatalog->setText(session_->path() + QStringLiteral("/Zasoby/Zasoby_1"));
    QVERIFY(item->isEnabled());
    QVERIFY(item->statusTip().isEmpty());
    QVERIFY(!found->state().disabled);
    QCOMPARE(found->text(QAccessible::Description), QString());
}

void TestWordBuilding::mixedTiles()
{
    // Found by its object name, which therefore must not change without this test.
    QAction *mix = FOperacje->findChild<QAction *>(QStringLiteral("WymieszajKafelki"));
    QVERIFY(mix);
    QVERIFY(mix->isCheckable());
    QVERIFY(!mix->isChecked());
    QVERIFY(FOperacje->MenuCwiczenie->actions().contains(mix));
    Board *b = FOperacje->board();
    const QStringList inOrder{"a", "ma", "pa", "ta", "", "", "", "", ""};
    QCOMPARE(testsupport::tileCaptions(), inOrder);
    // Each draw takes the first of the tiles left: the order turns round.
    b->setRandomSource([](int) { return 0; });
    // Takes effect at once on the tiles shown. With every draw 0, each mixing moves the first
    // syllable behind the other three: a, ma, pa, ta becomes ma, pa, ta, a. The five empty tiles
    // stay at the end.
    mix->setChecked(true);
    const QStringList turned{"ma", "pa", "ta", "a", "", "", "", "", ""};
    QCOMPARE(testsupport::tileCaptions(), turned);
    // The caption the board keeps for a tile, counted from 0, must move with the mixing, not just
    // the text on show.
    QCOMPARE(b->savedCaption(0), QStringLiteral("ma"));
    // A round of Składanie mixes them again, and the words follow the
    // syllables to their new tiles.
    FOperacje->stepAction(QStringLiteral("Składanie"))->trigger();
    const QStringList twice{"pa", "ta", "a", "ma", "", "", "", "", ""};
    QCOMPARE(testsupport::tileCaptions(), twice);
    // The draws of 0 affect the words as well: this round begins with mama, where the table rows
    // begin with apa.
    QCOMPARE(buildingStep()->round().sought()->text, QStringLiteral("mama"));
    // After two mixings ma stands on P4, index 3, instead of P2. Two presses there build mama,
    // which shows that the words are matched against the new places.
    pressAt(centreOf(FOperacje->P4));
    QVERIFY(buildingStep()->marked(3));
    pressAt(centreOf(FOperacje->P4));
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("mama"));
    // Each tile keeps its syllable through the round.
    b->Timer1Timer();
    // Goes back to the board for the next word. That is not a new round, so the tiles must not be
    // mixed again.
    pressAt(centreOf(FOperacje->PFull));
    QCOMPARE(testsupport::tileCaptions(), twice);
    // A round of Wskazywanie mixes them too.
    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    const QStringList thrice{"ta", "a", "ma", "pa", "", "", "", "", ""};
    QCOMPARE(testsupport::tileCaptions(), thrice);
    // Off: the folder's order again, at once.
    mix->setChecked(false);
    QCOMPARE(testsupport::tileCaptions(), inOrder);
    // And a new set in its own order, while it is off.
    FParametry->DEKatalog->setText(session_->path() + QStringLiteral("/Zasoby/Zasoby_2"));
    // Two syllables are enough to tell: a mixing with draws of 0 would have put ty before ko.
    QCOMPARE(testsupport::tileCaptions(), (QStringList{"ko", "ty", "", "", "", "", "", "", ""}));
}

QTEST_MAIN(TestWordBuilding)
#include "tst_word_building.moc"
