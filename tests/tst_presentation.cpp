// The presentation cycle: presses, locks, the replay button, SPACE, and the
// recording that each press asks for.

#include "board/board.h"
#include "app/startup.h"
#include "board/colour.h"
#include "app/sets_menu.h"
#include "app/adjust_board.h"
#include "app/board_input.h"
#include "app/u_operacje.h"
#include "board/practice.h"
#include "board/step_wskazywanie.h"
#include "board/recording.h"
#include "board/summary_panel.h"
#include "board/u_pudlo.h"
#include "platform/paths.h"
#include "platform/pointer.h"
#include "settings/u_parametry.h"
#include "support/board_steps.h"
#include "support/fixture.h"
#include "support/pointer_state.h"
#include "support/scripted.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using testsupport::centreOf;
using testsupport::pressAt;
using testsupport::scripted;
using testsupport::tick;

namespace {

// Calls a function with each event the watched object receives.
class EventWatch : public QObject {
public:
    // The watch installs itself as an event filter on `watched`. Qt drops a filter when either
    // object is destroyed, so a watch can live on the stack of a single test and needs no removal.
    EventWatch(QObject *watched, std::function<void(QEvent *)> seen) : seen_(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    // Runs before the watched object handles the event, so the callback sees the event first and
    // must not count on its effects.
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen_(event);
        // False lets the event go on to the watched object. Returning true would swallow the
        // paints and notices that are being counted.
        return false;
    }

private:
    std::function<void(QEvent *)> seen_;
};

// What the window shows, held against the board's phase: the tiles, the
// presentation panel, the summary, the replay button (only while open),
// the pointer, the menu, and each phase's own timer. Empty when all of it
// agrees.
QString disagreement()
{
    using P = Board::Phase;
    TFOperacje *w = FOperacje;
    Board *b = w->board();
    const P phase = b->phase();
    bool tilesVisible = true, tilesHidden = true;
    for (CaptionPanel *tile : w->tiles()) {
        tilesVisible = tilesVisible && tile->isVisible();
        tilesHidden = tilesHidden && !tile->isVisible();
    }
    const bool pointerShown = platform::cursorCount() >= 0;
    const bool blank = testsupport::pointerHiddenBySystem();
    if (pointerShown == blank)
        return QStringLiteral("pointer count and override disagree");
    const bool menuEnabled = w->Parametry->isEnabled();
    if (menuEnabled != w->OProgramie->isEnabled()
        || menuEnabled != w->Zestawy->menuAction()->isEnabled())
        return QStringLiteral("menu items disagree");

    const bool tiles = phase == P::Tiles || phase == P::Dimmed;
    const bool panel = phase == P::Locked || phase == P::Open || phase == P::ReplayLock;
    const bool pointerHidden = phase == P::Locked || phase == P::ReplayLock;
    const bool menuLocked = panel || phase == P::Summary;
    QStringList off;
    if (tiles ? !tilesVisible : !tilesHidden)
        off << QStringLiteral("tiles");
    if (w->PFull->isVisible() != panel)
        off << QStringLiteral("panel");
    if (b->PBrawo->isVisible() != (phase == P::Summary))
        off << QStringLiteral("summary");
    if (w->BReplay->isVisible() && phase != P::Open)
        off << QStringLiteral("replay button");
    if (pointerShown == pointerHidden)
        off << QStringLiteral("pointer");
    if (menuEnabled == menuLocked)
        off << QStringLiteral("menu");
    const std::pair<QTimer *, P> timers[] = {{b->Timer1, P::Locked},
                                             {b->TimerBReplay, P::ReplayLock},
                                             {b->TimerPomylka, P::Dimmed},
                                             {b->TimerBrawo, P::Summary}};
    for (const auto &[timer, during] : timers) {
        if (timer->isActive() != (phase == during))
            off << timer->objectName();
    }
    if (off.isEmpty())
        return QString();
    return QStringLiteral("%1 disagree with the phase %2").arg(off.join(QStringLiteral(", ")), Board::phaseName(phase));
}

// The board's phase, once the window agrees with it; an open presentation
// says whether it offers the replay button.
QString snapshot()
{
    const QString off = disagreement();
    if (!off.isEmpty())
        return off;
    const Board::Phase phase = FOperacje->board()->phase();
    if (phase == Board::Phase::Open && !FOperacje->BReplay->isVisible())
        return QStringLiteral("open, no replay button");
    return Board::phaseName(phase);
}

// The sound output of the tests that also notes which syllable each
// playback was of.
class HeardOutput : public testsupport::RecordingOutput {
public:
    QStringList heard;
    // The syllables prepared for a delay, with their due times, and how
    // often a prepared one was taken back.
    QList<QPair<QString, std::chrono::steady_clock::time_point>> prepared;
    int cancels = 0;
    void playRecording(const QString &recording, const QString &copyPath) override
    {
        heard << QFileInfo(recording).completeBaseName();
        RecordingOutput::playRecording(recording, copyPath);
    }
    void prepareRecording(const QString &recording, const QString &,
                          std::chrono::steady_clock::time_point due) override
    {
        prepared.append({QFileInfo(recording).completeBaseName(), due});
    }
    void cancelPrepared() override { ++cancels; }
};

// The round of "Wskazywanie".
const practice::Round &findRound()
{
    return static_cast<WskazywanieStep *>(FOperacje->board()->stepNamed(QStringLiteral("Wskazywanie")))
        ->round();
}

// A folder of tiny recordings, each of its own length, so that a playback
// tells which one it was.
void writeDistinctRecordings(const QString &folder, const QStringList &names)
{
    // The helper returns void because QVERIFY leaves the function with a plain return when its
    // check fails.
    QDir().mkpath(folder);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QFile f(folder + QLatin1Char('/') + names[i]);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The argument grows by 10 with the position, so the first file is made with 80 and the
        // second with 90, and no two files of one call are alike.
        f.write(testsupport::tinyWav(int(80 + 10 * i)));
    }
}

} // namespace

class TestPresentation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::initApp(); }
    void init();
    void cleanup();

    void cycle_data();
    void cycle();
    void pressOnEmptyTile();
    void upperCaseTileFindsRecording();
    void replayPlaysAtOnce();
    void soundPreparedAfterTheFrame();
    void presentationFontLoadedAhead();
    void spaceNeverPressesReplay();
    void readingStep();
    void findStep_data();
    void findStep();
    void findStepNeedsTheVoice();
    void findRoundWithSwitches_data();
    void findRoundWithSwitches();
    void findStepTimings();
    void colour();
    void blankPointer_data();
    void blankPointer();
    void lockedMenuDrawnAsItemByItem();

private:
    HeardOutput sound_;
    std::unique_ptr<testsupport::Session> session_;
    // The tables' steps, done on the session's windows.
    std::unique_ptr<testsupport::BoardSteps> steps_;
};

void TestPresentation::init()
{
    const QStringList recordings{QStringLiteral("ba.wav"), QStringLiteral("ma.WAV"),
                                 QStringLiteral("źle.wav")};
    session_ = std::make_unique<testsupport::Session>(
        testsupport::Session::Folders{{QStringLiteral("Zasoby/Zasoby_1"), recordings}},
        testsupport::Session::Open::Later);
    QVERIFY(session_->isValid());
    QDir(session_->path()).mkdir(QStringLiteral("temp"));
    qputenv("TEMP", QFile::encodeName(session_->path() + QStringLiteral("/temp")));
    sound_ = {};
    platform::setSoundOutput(&sound_);
    session_->openWindows();
    showMainWindow();
    FOperacje->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
    steps_ = std::make_unique<testsupport::BoardSteps>(session_->path(), &sound_);
}

void TestPresentation::cleanup()
{
    // Leave the pointer as it was found, whatever a failed test left.
    while (platform::cursorCount() < 0)
        platform::showCursor(true);
    // Undoes init() in reverse. The windows close while the sound output is still installed, and
    // the session goes last because the windows and the TEMP folder were using its directory.
    session_->closeWindows();
    platform::setSoundOutput(nullptr);
    qunsetenv("TEMP");
    session_.reset();
}

void TestPresentation::cycle_data()
{
    const QString board = QStringLiteral("board");
    const QString locked = QStringLiteral("locked");
    const QString open = QStringLiteral("open");
    const QString openNoButton = QStringLiteral("open, no replay button");
    const QString replayLock = QStringLiteral("replayLock");

    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("press, lock ignores presses, tick, return")
        << QStringList{"tile 2 left", "full left", "tile 5 left", "tick1", "full left"}
        << QStringList{locked, locked, locked, open, board};
    QTest::newRow("right and middle buttons act like the left")
        << QStringList{"tile 1 right", "tick1", "full middle"}
        << QStringList{locked, open, board};
    QTest::newRow("double press presents once")
        << QStringList{"tile 3 double", "tick1", "full left"}
        << QStringList{locked, open, board};
    QTest::newRow("replay button locks again")
        << QStringList{"tile 1 left", "tick1", "replay", "full left", "tickReplay", "replay",
                       "tickReplay", "full left"}
        << QStringList{locked, open, replayLock, replayLock, open, replayLock, open, board};
    QTest::newRow("no replay button when unticked")
        << QStringList{"noReplayButton", "tile 1 left", "tick1", "full left"}
        << QStringList{board, locked, openNoButton, board};
    QTest::newRow("voice off still locks")
        << QStringList{"voiceOff", "tile 1 left", "tick1", "replay", "tickReplay", "full left"}
        << QStringList{board, locked, open, replayLock, open, board};
    QTest::newRow("space during a presentation keeps the state")
        << QStringList{"tile 1 left", "space", "tick1", "space", "full left"}
        << QStringList{locked, locked, open, open, board};
    QTest::newRow("a press right after the return starts a new presentation")
        << QStringList{"tile 1 left", "tick1", "full left", "tile 1 left"}
        << QStringList{locked, open, board, locked};
    QTest::newRow("Czytanie: silent at the delay, replay button after the lock")
        << QStringList{"step C", "noReplayButton", "tile 1 left", "tickDelay", "heard 0", "tick1",
                       "replay", "heard 1", "tickReplay", "full left"}
        << QStringList{board, board, locked, locked, locked, open, replayLock, replayLock, open,
                       board};
    QTest::newRow("Czytanie with the voice off: the replay button is silent")
        << QStringList{"step C", "voiceOff", "tile 2 left", "tick1", "replay", "heard 0", "tickReplay",
                       "space", "full left"}
        << QStringList{board, board, locked, open, replayLock, replayLock, open, open, board};
    QTest::newRow("back to Powtarzanie: the recording after the delay")
        << QStringList{"step C", "step P", "noReplayButton", "tile 1 left", "tickDelay", "heard 1",
                       "tick1", "full left"}
        << QStringList{board, board, board, locked, locked, locked, openNoButton, board};
    // A finger: "touch" comes down, "second" comes down beside the fingers
    // already down, "lift" raises them all.
    QTest::newRow("a tap presents once, at touch-down, and returns after the lock")
        << QStringList{"touch tile 2", "lift", "tick1", "touch full", "lift"}
        << QStringList{locked, locked, open, board, board};
    QTest::newRow("a tap during the lock is ignored")
        << QStringList{"touch tile 4", "lift", "touch full", "lift", "tick1", "touch full", "lift"}
        << QStringList{locked, locked, locked, locked, open, board, board};
    QTest::newRow("a second finger makes no second press")
        << QStringList{"noReplayButton", "touch tile 1", "second tile 9", "lift", "tick1", "touch full",
                       "second tile 5", "lift"}
        << QStringList{board, locked, locked, locked, openNoButton, board, board, board};
    // Keys: "key" types one; "framed N" checks the keyboard's frame.
    QTest::newRow("the arrows frame a tile and Enter presses it, as the mouse")
        << QStringList{"key Down", "framed 1", "key Right", "framed 2", "key Return", "presented ma",
                       "key Return", "tick1", "key Return"}
        << QStringList{board, board, board, board, locked, locked, locked, open, board};
    QTest::newRow("keypad Enter and Return alike, the frame kept after the return")
        << QStringList{"key Right", "key Down", "key Down", "framed 7", "key Enter", "tick1", "key Enter",
                       "framed 7", "key Up", "framed 4"}
        << QStringList{board, board, board, board, locked, open, board, board, board, board};
    QTest::newRow("Escape hides the frame; Enter then presses nothing")
        << QStringList{"key Left", "key Escape", "framed 0", "key Return", "key Up", "framed 1"}
        << QStringList{board, board, board, board, board, board};
    QTest::newRow("the replay button's lock takes no Enter; after it Enter returns")
        << QStringList{"key Down", "key Return", "tick1", "replay", "key Return", "tickReplay", "key Return"}
        << QStringList{board, locked, open, replayLock, replayLock, open, board};
    QTest::newRow("W switches the letter case as SPACE does")
        << QStringList{"key W", "presented -", "tile 1 left", "presented BA", "key W", "presented ba",
                       "tick1", "full left", "key W"}
        << QStringList{board, board, locked, locked, locked, locked, open, board, board};
    QTest::newRow("a tap and the mouse alike")
        << QStringList{"touch tile 3", "lift", "tick1", "full left", "tile 3 left", "tick1", "touch full",
                       "lift"}
        << QStringList{locked, locked, open, board, locked, open, board, board};
}


void TestPresentation::cycle()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    QCOMPARE(snapshot(), QStringLiteral("board"));
    const int countBefore = platform::cursorCount();

    for (int i = 0; i < steps.size(); ++i) {
        steps_->run(steps[i]);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(snapshot(), states[i]);
        if (FOperacje->PFull->isVisible())
            QCOMPARE(FOperacje->PFull->geometry(), FOperacje->clientArea()->rect());
    }
    if (snapshot() == QLatin1String("board"))
        QCOMPARE(platform::cursorCount(), countBefore);
}

void TestPresentation::readingStep()
{
    // The menu in "Czytanie" keeps every tile's own syllable and presents
    // it in silence; the replay button plays it through the temporary copy.
    FOperacje->stepAction(QStringLiteral("Czytanie"))->trigger();
    QVERIFY(FOperacje->stepAction(QStringLiteral("Czytanie"))->isChecked());
    QVERIFY(!FOperacje->stepAction(QStringLiteral("Powtarzanie"))->isChecked());
    QVERIFY(!FOperacje->Posluchaj->isVisible());
    pressAt(centreOf(FOperacje->P2), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ma"));
    QVERIFY(!FOperacje->board()->TimerOpozniacz->isActive());
    QVERIFY(!FOperacje->MenuCwiczenie->menuAction()->isEnabled());
    FOperacje->board()->Timer1Timer();
    QVERIFY(sound_.paths.isEmpty());
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    QCOMPARE(sound_.heard, QStringList{"ma"});
    QCOMPARE(sound_.paths, QStringList{session_->path() + QStringLiteral("/temp") + platform::PathDelimiter
                  + QStringLiteral("kopia_ansii.xxx")});
    QVERIFY(FOperacje->board()->TimerBReplay->isActive());
    FOperacje->board()->TimerBReplayTimer();
    pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    QVERIFY(FOperacje->MenuCwiczenie->menuAction()->isEnabled());
    QVERIFY(FOperacje->P2->isVisible());
}

namespace {

// What the find step shows and does: the step, which view is up (the
// board, the presented syllable or the summary with its counts), the
// syllable sought, the dimmed tile, what was heard since the last look,
// the running timers (call, wrong press, summary) and the menu.
QString findSnapshot(QStringList &heard)
{
    using P = Board::Phase;
    TFOperacje *w = FOperacje;
    Board *b = w->board();
    const QString off = disagreement();
    if (!off.isEmpty())
        return off;
    const P phase = b->phase();
    const QString view = phase == P::Summary                       ? QStringLiteral("summary(%1)").arg(b->PBrawo->line())
        : phase == P::Tiles || phase == P::Dimmed ? QStringLiteral("board")
                                                  : QStringLiteral("full");
    const int sought = findRound().sought();
    QString dimmed = QStringLiteral("-");
    const auto tiles = w->tiles();
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (tiles[k]->face() != FOperacje->P9->face())
            dimmed = QString::number(k + 1);
    }
    const QString said = heard.isEmpty() ? QStringLiteral("-") : heard.join(QLatin1Char(','));
    heard.clear();
    const auto runs = [](QTimer *t) { return t->isActive() ? "R" : "S"; };
    return QStringLiteral("step=%1 view=%2 sought=%3 dim=%4 heard=%5 call=%6 wrong=%7 brawo=%8 menu=%9")
        .arg(testsupport::BoardSteps::stepLetter(), view, sought < 0 ? QStringLiteral("-") : b->savedCaption(sought), dimmed, said,
             QLatin1String(b->callPending() ? "R" : "S"), QLatin1String(runs(b->TimerPomylka)),
             QLatin1String(runs(b->TimerBrawo)),
             w->MenuCwiczenie->menuAction()->isEnabled() ? QStringLiteral("E") : QStringLiteral("D"));
}

} // namespace

void TestPresentation::findStep_data()
{
    // The board: ba, ma, źle on P1..P3. Without a script the round keeps
    // the board's order.
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    const auto at = [](const QString &view, const QString &sought, const QString &rest) {
        return QStringLiteral("step=W view=%1 sought=%2 %3").arg(view, sought, rest);
    };
    const QString quiet = QStringLiteral("dim=- heard=- call=S wrong=S brawo=S menu=E");
    const QString calling = QStringLiteral("dim=- heard=- call=R wrong=S brawo=S menu=E");
    const QString presented = QStringLiteral("dim=- heard=- call=S wrong=S brawo=S menu=D");

    QTest::newRow("the sought syllable after a second, again on request")
        << QList<int>{}
        << QStringList{"step W", "tickCall", "posluchaj", "enter", "tile 1 left", "enter", "posluchaj"}
        << QStringList{at("board", "ba", calling),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("full", "ma", presented), at("full", "ma", presented),
                       at("full", "ma", presented)};
    QTest::newRow("a wrong press, then the right one")
        << QList<int>{}
        << QStringList{"step W", "tickCall", "tile 2 left", "tile 3 left", "tile 2 left", "posluchaj",
                       "tickWrong", "tile 1 left", "tickDelay", "tick1", "full left", "tickCall"}
        << QStringList{at("board", "ba", calling),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", "dim=2 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ba", "dim=2 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ba", "dim=2 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ba", "dim=2 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("full", "ma", presented),
                       at("full", "ma", "dim=- heard=ba call=S wrong=S brawo=S menu=D"),
                       at("full", "ma", presented), at("board", "ma", calling),
                       at("board", "ma", "dim=- heard=ma call=S wrong=S brawo=S menu=E")};
    QTest::newRow("a press before the call: found at the first press")
        << QList<int>{}
        << QStringList{"step W", "tile 1 left", "tickCall", "tick1", "full left"}
        << QStringList{at("board", "ba", calling), at("full", "ma", presented),
                       at("full", "ma", presented), at("full", "ma", presented),
                       at("board", "ma", calling)};
    QTest::newRow("the framed tile answers Enter; with no frame Enter is Posłuchaj")
        << QList<int>{}
        << QStringList{"step W", "tickCall", "key Down", "key Right", "key Return", "tickWrong",
                       "key Escape", "enter", "key Left", "key Return"}
        << QStringList{at("board", "ba", calling),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", quiet), at("board", "ba", quiet),
                       at("board", "ba", "dim=2 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", quiet),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", quiet), at("full", "ma", presented)};
    QTest::newRow("an empty tile is not the one")
        << QList<int>{}
        << QStringList{"step W", "tile 4 left", "tickWrong"}
        << QStringList{at("board", "ba", calling),
                       at("board", "ba", "dim=4 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E")};

    // A whole round: ba at once, ma after a wrong press, źle at once.
    const QStringList round = {"step W", "tile 1 left", "tick1", "full left",
                               "tile 1 left", "tickWrong", "tile 2 left", "tick1", "full left",
                               "tile 3 left", "tick1", "full left"};
    const QStringList roundStates = {
        at("board", "ba", calling), at("full", "ma", presented), at("full", "ma", presented),
        at("board", "ma", calling), at("board", "ma", "dim=1 heard=- call=S wrong=R brawo=S menu=E"),
        at("board", "ma", "dim=- heard=ma call=S wrong=S brawo=S menu=E"),
        at("full", QStringLiteral("źle"), presented), at("full", QStringLiteral("źle"), presented),
        at("board", QStringLiteral("źle"), calling), at("full", "-", presented),
        at("full", "-", presented),
        at("summary(Za pierwszym razem: 2 z 3)", "-", "dim=- heard=- call=S wrong=S brawo=R menu=D")};
    QTest::newRow("the summary counts the first-time finds; 4 s end it")
        << QList<int>{} << round + QStringList{"tickBrawo", "tickCall"}
        << roundStates
               + QStringList{at("board", "ba", calling),
                             at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E")};
    QTest::newRow("a press ends the summary")
        << QList<int>{} << round + QStringList{"summary left", "tile 1 left"}
        << roundStates + QStringList{at("board", "ba", calling), at("full", "ma", presented)};
    // The second round's shuffle would start with źle, which ended the
    // first: it starts with ma.
    QTest::newRow("the next round never starts with the syllable that ended the last")
        << QList<int>{2, 1, 0, 1, 0} << round + QStringList{"summary left"}
        << roundStates + QStringList{at("board", "ma", calling)};
    QTest::newRow("a folder change in the middle of a round")
        << QList<int>{}
        << QStringList{"step W", "tile 1 left", "tick1", "full left", "tile 3 left", "folder Zasoby_2",
                       "tickCall", "closed", "tickCall", "tile 1 left"}
        << QStringList{at("board", "ba", calling), at("full", "ma", presented),
                       at("full", "ma", presented), at("board", "ma", calling),
                       at("board", "ma", "dim=3 heard=- call=S wrong=R brawo=S menu=E"),
                       at("board", "ko", quiet), at("board", "ko", quiet), at("board", "ko", calling),
                       at("board", "ko", "dim=- heard=ko call=S wrong=S brawo=S menu=E"),
                       at("full", "ty", presented)};
    QTest::newRow("another step ends the round and its timers")
        << QList<int>{}
        << QStringList{"step W", "tile 2 left", "step C", "tile 2 left"}
        << QStringList{at("board", "ba", calling),
                       at("board", "ba", "dim=2 heard=- call=S wrong=R brawo=S menu=E"),
                       QStringLiteral("step=C view=board sought=- ") + quiet,
                       QStringLiteral("step=C view=full sought=- ") + presented};
}

void TestPresentation::findStep()
{
    QFETCH(QList<int>, draws);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    writeDistinctRecordings(session_->path() + QStringLiteral("/Zasoby/Zasoby_2"),
                            {QStringLiteral("ko.wav"), QStringLiteral("ty.wav")});
    Board *b = FOperacje->board();
    b->setRandomSource(scripted(draws));
    // The table ticks every timer itself, whatever the machine's pace.
    for (QTimer *t : {b->Timer1, b->TimerOpozniacz, b->TimerPomylka, b->TimerBrawo})
        t->setInterval(3600 * 1000);
    const int countBefore = platform::cursorCount();

    for (int i = 0; i < steps.size(); ++i) {
        steps_->run(steps[i]);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(findSnapshot(sound_.heard), states[i]);
    }
    // Every tile keeps its syllable and its place; the pointer is as found
    // whenever the board is back.
    if (!FOperacje->P1->isHidden())
        QCOMPARE(platform::cursorCount(), countBefore);
    QCOMPARE(sound_.alerts, 0);
}

void TestPresentation::findRoundWithSwitches_data()
{
    QTest::addColumn<int>("switches");
    QTest::newRow("one switch") << 1;
    QTest::newRow("two switches") << 2;
}

void TestPresentation::findRoundWithSwitches()
{
    // A whole round of "Wskazywanie" and its summary with Space and Enter
    // alone, as a child with switches does it: the scan's steps ticked
    // by hand, each press a second after the last.
    QFETCH(int, switches);
    const bool one = switches == 1;
    Board *b = FOperacje->board();
    BoardInput *input = BoardInput::of(FOperacje);
    scan::SwitchScan *scan = input->scan();
    qint64 now = 0;
    scan->setClock([&now] { return now; });
    BoardAdjustments fit;
    fit.switches = one ? scan::Mode::OneSwitch : scan::Mode::TwoSwitches;
    adjustBoard(FOperacje, fit);
    // A switch interface's key, a second after the last by the window
    // system's clock as by the scan's.
    const auto press = [&](Qt::Key key) {
        now += 1000;
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : FOperacje;
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(ulong(now));
            QApplication::sendEvent(target, &event);
        }
    };
    // One switch: both keys choose, the scan moves by itself; two: Space
    // moves, Enter chooses.
    const Qt::Key choose = one ? Qt::Key_Space : Qt::Key_Return;
    const auto next = [&] {
        if (one)
            scan->TimerSkanTimer();
        else
            press(Qt::Key_Space);
    };
    const auto selected = [] {
        QList<int> on;
        for (int k = 0; k < 9; ++k) {
            if (QAccessible::queryAccessibleInterface(FOperacje->tiles()[k])->state().selected)
                on << k;
        }
        return on;
    };

    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    QCOMPARE(scan->state(), scan::SwitchScan::State::Rows);
    QCOMPARE(selected(), (QList<int>{0, 1, 2}));
    QSet<QString> found;
    for (int round = 0; round < 3; ++round) {
        // The call, heard through the sound delay.
        QVERIFY(b->callPending());
        b->TimerOpozniaczTimer();
        QVERIFY(!sound_.heard.isEmpty());
        const QString sought = sound_.heard.last();
        const qsizetype heardBefore = sound_.heard.size();
        QVERIFY(!found.contains(sought));

        press(choose); // the one row of syllables
        QCOMPARE(scan->state(), scan::SwitchScan::State::Tiles);
        int steps = 0;
        while (FOperacje->tiles()[scan->tile()]->caption() != sought && steps++ < 3) {
            next();
            // The scan itself is silent: it would give the answer away.
            QCOMPARE(sound_.heard.size(), heardBefore);
        }
        QCOMPARE(selected(), QList<int>{scan->tile()});
        QCOMPARE(FOperacje->tiles()[scan->tile()]->caption(), sought);
        press(choose);
        QCOMPARE(b->phase(), Board::Phase::Locked);
        QCOMPARE(FOperacje->PFull->caption(), sought);
        QVERIFY(selected().isEmpty());
        // Presses do nothing during the lock; after it one returns.
        press(choose);
        QCOMPARE(b->phase(), Board::Phase::Locked);
        b->Timer1Timer();
        press(one ? Qt::Key_Return : Qt::Key_Space);
        found.insert(sought);
        if (round < 2) {
            QCOMPARE(b->phase(), Board::Phase::Tiles);
            QCOMPARE(scan->row(), 0);
        }
    }
    QCOMPARE(b->phase(), Board::Phase::Summary);
    QCOMPARE(b->PBrawo->line(), QStringLiteral("Za pierwszym razem: 3 z 3"));
    press(choose);
    QCOMPARE(b->phase(), Board::Phase::Tiles);
    QCOMPARE(scan->state(), scan::SwitchScan::State::Rows);
    // SPACE was a switch all along: the tiles kept their letter case.
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("ba"));
    QCOMPARE(sound_.alerts, 0);
}

void TestPresentation::findStepNeedsTheVoice()
{
    // Refused with the voice off, from either other step; nothing changes.
    FParametry->CBNoGlos->setChecked(true);
    for (QAction *from : {FOperacje->stepAction(QStringLiteral("Powtarzanie")), FOperacje->stepAction(QStringLiteral("Czytanie"))}) {
        from->trigger();
        session_->log.messages.clear();
        FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
        QCOMPARE(session_->log.messages.size(), 1);
        QCOMPARE(session_->log.messages[0].title, QStringLiteral("Kirela"));
        QCOMPARE(session_->log.messages[0].text,
                 QStringLiteral("Wskazywanie potrzebuje głosu. Odznacz „wyłącz głos” w Ustawieniach."));
        QVERIFY(from->isChecked());
        QVERIFY(!FOperacje->stepAction(QStringLiteral("Wskazywanie"))->isChecked());
        QVERIFY(!FOperacje->Posluchaj->isVisible());
        QVERIFY(!FOperacje->board()->callPending());
    }

    // Settings confirmed with the voice off while finding: back to
    // Powtarzanie, with the board's own presses.
    FParametry->CBNoGlos->setChecked(false);
    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    QVERIFY(FOperacje->stepAction(QStringLiteral("Wskazywanie"))->isChecked());
    QVERIFY(FOperacje->Posluchaj->isVisible());
    QTimer::singleShot(0, FParametry, [] {
        FParametry->CBNoGlos->setChecked(true);
        FParametry->BOKClick();
    });
    FOperacje->ParametryClick();
    QVERIFY(FOperacje->stepAction(QStringLiteral("Powtarzanie"))->isChecked());
    QVERIFY(!FOperacje->stepAction(QStringLiteral("Wskazywanie"))->isChecked());
    QCOMPARE(FOperacje->board()->step()->title(), QStringLiteral("Powtarzanie"));
    QVERIFY(!FOperacje->Posluchaj->isVisible());
    QVERIFY(!FOperacje->board()->callPending());
    pressAt(centreOf(FOperacje->P3), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("źle"));
    QCOMPARE(session_->log.messages.size(), 1);

    // With the voice on, the settings closing is a return to the board: the
    // sought syllable follows a second later.
    FOperacje->board()->Timer1Timer();
    pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    FParametry->CBNoGlos->setChecked(false);
    FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger();
    FOperacje->board()->stopCall();
    QTimer::singleShot(0, FParametry, [] { FParametry->BOKClick(); });
    FOperacje->ParametryClick();
    QVERIFY(FOperacje->stepAction(QStringLiteral("Wskazywanie"))->isChecked());
    QVERIFY(FOperacje->board()->callPending());
}

void TestPresentation::findStepTimings()
{
    using Clock = std::chrono::steady_clock;
    Board *c = FOperacje->board();
    QCOMPARE(c->TimerOpozniacz->interval(), 1000);
    QCOMPARE(c->TimerPomylka->interval(), 700);
    QCOMPARE(c->TimerBrawo->interval(), 4000);
    for (QTimer *t : {c->TimerOpozniacz, c->TimerPomylka, c->TimerBrawo})
        QVERIFY(!t->isActive());
    QVERIFY(!c->callPending());
    // Every start begins with Powtarzanie.
    QVERIFY(FOperacje->stepAction(QStringLiteral("Powtarzanie"))->isChecked());
    QCOMPARE(c->step()->title(), QStringLiteral("Powtarzanie"));

    // Every call is due the sound delay after its moment, through the same
    // preparation as a press's sound: after the step is chosen, after a
    // return to the board, after the summary is left by a press. The
    // table's own pace must not run the timers: an hour's delay.
    for (QTimer *t : {c->Timer1, c->TimerOpozniacz, c->TimerBrawo})
        t->setInterval(3600 * 1000);
    const auto delay = std::chrono::milliseconds(c->TimerOpozniacz->interval());
    Clock::time_point before;
    const auto act = [&](const std::function<void()> &what) {
        before = Clock::now();
        what();
    };
    // The newest preparation: of `syllable`, due the delay after the act.
    const auto dueAfterAct = [&](const QString &syllable) {
        const Clock::time_point after = Clock::now();
        c->TimerFrameWaitTimer(); // the frame's wait, over
        if (sound_.prepared.isEmpty())
            return QStringLiteral("nothing prepared");
        const auto [what, due] = sound_.prepared.takeLast();
        if (what != syllable)
            return QStringLiteral("prepared ") + what;
        if (due < before + delay || due > after + delay)
            return QStringLiteral("due %1 ms after the act")
                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(due - before).count());
        return QString();
    };

    c->setRandomSource(scripted({}));
    act([] { FOperacje->stepAction(QStringLiteral("Wskazywanie"))->trigger(); });
    QVERIFY(c->callPending());
    QCOMPARE(dueAfterAct(QStringLiteral("ba")), QString());
    // A wrong press takes the call back; the syllable is prepared at once,
    // due as the dimming ends, and heard then.
    before = Clock::now();
    c->P1MouseDown(FOperacje->P2, Qt::LeftButton);
    const Clock::time_point afterWrong = Clock::now();
    QVERIFY(!c->callPending());
    QCOMPARE(sound_.cancels, 1);
    c->TimerFrameWaitTimer();
    QVERIFY(!sound_.prepared.isEmpty());
    const auto [repeated, repeatDue] = sound_.prepared.takeLast();
    QCOMPARE(repeated, QStringLiteral("ba"));
    const auto dimming = std::chrono::milliseconds(c->TimerPomylka->interval());
    QVERIFY(repeatDue >= before + dimming && repeatDue <= afterWrong + dimming);
    QVERIFY(sound_.heard.isEmpty());
    c->TimerPomylkaTimer();
    QCOMPARE(sound_.heard, QStringList{QStringLiteral("ba")});
    // The right one: its own sound after the delay, then the call after
    // the return.
    act([] { pressAt(centreOf(FOperacje->P1), Qt::LeftButton); });
    QCOMPARE(dueAfterAct(QStringLiteral("ba")), QString());
    c->Timer1Timer();
    QVERIFY(sound_.held);
    const int releases = sound_.releases;
    // The handler itself: a press through the window system would let the
    // board's frame come before the next check.
    act([c] { c->PFullMouseDown(FOperacje->PFull, Qt::LeftButton); });
    // "Wskazywanie" keeps the device open through the return, so that
    // "Posłuchaj" and the repeats sound at once.
    QCOMPARE(dueAfterAct(QStringLiteral("ma")), QString());
    QCOMPARE(sound_.releases, releases);
    QVERIFY(sound_.held);
    for (CaptionPanel *tile : {FOperacje->P2, FOperacje->P3}) {
        pressAt(centreOf(tile), Qt::LeftButton);
        c->Timer1Timer();
        pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    }
    QCOMPARE(c->phase(), Board::Phase::Summary);
    QVERIFY(!c->callPending());
    act([c] { pressAt(centreOf(c->PBrawo), Qt::LeftButton); });
    QVERIFY(c->callPending());
    QCOMPARE(dueAfterAct(QStringLiteral("ba")), QString());
    // The call is heard when its delay ends, at its due time.
    c->TimerOpozniaczTimer();
    QVERIFY(!c->callPending());
    QCOMPARE(sound_.heard.last(), QStringLiteral("ba"));
    QCOMPARE(sound_.alerts, 0);
    // Another step lets the device go, after the board's frame.
    QCOMPARE(sound_.releases, releases);
    FOperacje->stepAction(QStringLiteral("Powtarzanie"))->trigger();
    c->TimerFrameWaitTimer();
    QCOMPARE(sound_.releases, releases + 1);
    QVERIFY(!sound_.held);
}

void TestPresentation::pressOnEmptyTile()
{
    // The folder has three recordings: P4 is empty. It presents an empty
    // panel under the same lock and asks for no recording.
    QVERIFY(FOperacje->P4->caption().isEmpty());
    pressAt(centreOf(FOperacje->P4), Qt::LeftButton);
    QVERIFY(FOperacje->PFull->isVisible());
    QCOMPARE(FOperacje->PFull->caption(), QString());
    QVERIFY(FOperacje->board()->Timer1->isActive());
    QVERIFY(!FOperacje->board()->TimerOpozniacz->isActive());
    QCOMPARE(FOperacje->board()->PresentedTile, FOperacje->P4);
}

void TestPresentation::upperCaseTileFindsRecording()
{
    FOperacje->board()->SyllableColour = 0x0000FF;
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->board()->TilesUpper, 1);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));

    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QCOMPARE(FOperacje->PFull->fontColour(), QColor(255, 0, 0));
    QCOMPARE(FOperacje->board()->PresentUpper, 1);
    QVERIFY(FOperacje->board()->TimerOpozniacz->isActive());
    QCOMPARE(FOperacje->board()->Player->FileName, FOperacje->board()->settings().syllableDir + QStringLiteral("ba.wav"));
    QVERIFY(FOperacje->board()->Player->Delayed);

    // SPACE shows the loaded caption on the panel; the board keeps its case.
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ba"));
    FOperacje->board()->Timer1Timer();
    pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));

    // "ma" is recorded as "ma.WAV", "źle" in Polish letters.
    for (auto [tile, file] : {std::pair{FOperacje->P2, "ma.WAV"}, std::pair{FOperacje->P3, "źle.wav"}}) {
        FOperacje->board()->TimerOpozniacz->stop();
        pressAt(centreOf(tile), Qt::LeftButton);
        QCOMPARE(FOperacje->board()->Player->FileName, FOperacje->board()->settings().syllableDir + QString::fromUtf8(file));
        QVERIFY(FOperacje->board()->TimerOpozniacz->isActive());
        FOperacje->board()->Timer1Timer();
        pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    }
}

// The press opens no device and reads no recording before the syllable has
// been painted, and the return closes the device after the board's frame:
// that work would compete with the frame for the processors. The paint
// brings it on; when no frame comes, TimerFrameWait does.
void TestPresentation::soundPreparedAfterTheFrame()
{
    using Waiting = TSoundPlayer::Waiting;
    // The handler itself: a press through the window system would let the
    // frame come before the first check.
    FOperacje->board()->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    QVERIFY(!sound_.held);
    QVERIFY(FOperacje->board()->Player->Pending == Waiting::Prepare);
    QVERIFY(FOperacje->board()->TimerFrameWait->isActive());
    FOperacje->board()->TimerFrameWait->stop(); // the frame (and a short wait after it) alone, then
    QTRY_VERIFY(sound_.held);
    QVERIFY(FOperacje->board()->Player->Pending == Waiting::Nothing);
    QVERIFY(sound_.paths.isEmpty());
    FOperacje->board()->TimerOpozniaczTimer();
    QCOMPARE(sound_.paths.size(), 1);
    FOperacje->board()->Timer1Timer();
    FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    QVERIFY(sound_.held);
    QCOMPARE(sound_.releases, 0);
    FOperacje->board()->TimerFrameWait->stop();
    QTRY_COMPARE(sound_.releases, 1);
    QVERIFY(!sound_.held);

    // No frame: the timer's end does it, once.
    FOperacje->board()->P1MouseDown(FOperacje->P2, Qt::LeftButton);
    QVERIFY(!sound_.held);
    FOperacje->board()->TimerFrameWaitTimer();
    QVERIFY(sound_.held);
    QVERIFY(!FOperacje->board()->TimerFrameWait->isActive());
    QVERIFY(FOperacje->board()->Player->Pending == Waiting::Nothing);
    FOperacje->board()->TimerOpozniaczTimer();
    QCOMPARE(sound_.paths.size(), 2);
    QCOMPARE(sound_.heard, (QStringList{QStringLiteral("ba"), QStringLiteral("ma")}));

    // A press before the return's frame: the release is asked for first,
    // then the device is held again.
    FOperacje->board()->Timer1Timer();
    FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    FOperacje->board()->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    QCOMPARE(sound_.releases, 2);
    FOperacje->board()->TimerFrameWaitTimer();
    QVERIFY(sound_.held);

    // The first frame after a request shortens the wait (the window system
    // has the frame, and draws it meanwhile); a later frame does not put
    // the work off again.
    FOperacje->board()->Timer1Timer();
    FOperacje->board()->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    QCOMPARE(FOperacje->board()->TimerFrameWait->interval(), 100);
    FOperacje->board()->Player->FrameOut();
    QVERIFY(FOperacje->board()->TimerFrameWait->isActive());
    QCOMPARE(FOperacje->board()->TimerFrameWait->interval(), 60);
    QVERIFY(sound_.held);
    FOperacje->board()->TimerFrameWait->stop();
    FOperacje->board()->Player->FrameOut();
    QVERIFY(!FOperacje->board()->TimerFrameWait->isActive());
    FOperacje->board()->TimerFrameWaitTimer();
    QCOMPARE(sound_.releases, 3);
    QVERIFY(!sound_.held);
}

void TestPresentation::presentationFontLoadedAhead()
{
    // The pointer comes over a tile: the syllable's font is looked up
    // before the press.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(FOperacje->P5, &enter);
    QVERIFY(FOperacje->PFull->fontLoadedAhead());
    const QString before = FOperacje->PFull->font().family();
    // Another font chosen: looked up again the next time.
    QObject *other = before == QStringLiteral("Arial") ? FParametry->RBTimesNewRoman : FParametry->RBArial;
    FParametry->RBTimesNewRomanChange(other);
    QVERIFY(FOperacje->PFull->font().family() != before);
    QVERIFY(!FOperacje->PFull->fontLoadedAhead());
    QCoreApplication::sendEvent(FOperacje->P1, &enter);
    QVERIFY(FOperacje->PFull->fontLoadedAhead());
    // The presentation in it finds it as it was looked up.
    FOperacje->board()->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    QVERIFY(FOperacje->PFull->fontLoadedAhead());
}

void TestPresentation::replayPlaysAtOnce()
{
    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    FOperacje->board()->TimerOpozniaczTimer();
    FOperacje->board()->Timer1Timer();
    QCOMPARE(sound_.paths.size(), 1);
    QVERIFY(FOperacje->BReplay->isVisible());
    FOperacje->board()->Player->FileName.clear();
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    QCOMPARE(FOperacje->board()->Player->FileName, FOperacje->board()->settings().syllableDir + QStringLiteral("ba.wav"));
    QVERIFY(!FOperacje->board()->Player->Delayed);
    QVERIFY(!FOperacje->board()->TimerOpozniacz->isActive());
    // Played at once through the temporary copy, which holds the recording.
    QCOMPARE(sound_.paths.size(), 2);
    QCOMPARE(sound_.paths[1], session_->path() + QStringLiteral("/temp") + platform::PathDelimiter
                  + QStringLiteral("kopia_ansii.xxx"));
    QCOMPARE(sound_.contents[1], testsupport::tinyWav());
    QCOMPARE(sound_.alerts, 0);

    // With the voice off the replay button plays nothing.
    FOperacje->board()->TimerBReplayTimer();
    FParametry->CBNoGlos->setChecked(true);
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    QCOMPARE(sound_.paths.size(), 2);
    FOperacje->board()->TimerBReplayTimer();

    // After the replay button the panel holds the focus and takes SPACE.
    QCOMPARE(QApplication::focusWidget(), FOperacje->PFull);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QCOMPARE(FOperacje->board()->TilesUpper, 0);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ba"));
}

void TestPresentation::spaceNeverPressesReplay()
{
    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    FOperacje->board()->Timer1Timer();
    QVERIFY(FOperacje->BReplay->isVisible());

    // Another window takes the focus and gives it back; then Tab.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.hide();
    FOperacje->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != FOperacje->BReplay);

    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QVERIFY(!FOperacje->board()->TimerBReplay->isActive());
    QVERIFY(FOperacje->BReplay->isVisible());
}

void TestPresentation::colour()
{
    QCOMPARE(colourFromBgr(0x000000), QColor(0, 0, 0));
    // The low byte is red and the high byte blue. The rows with a single byte set would come out
    // with red and blue exchanged if the number were read as red, green, blue.
    QCOMPARE(colourFromBgr(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(colourFromBgr(0xFF0000), QColor(0, 0, 255));
    QCOMPARE(colourFromBgr(0x008000), QColor(0, 128, 0));
    QCOMPARE(colourFromBgr(0x000080), QColor(128, 0, 0));
}

void TestPresentation::blankPointer_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("drawnFromMask");
    QTest::newRow("X11") << QStringLiteral("xcb") << true;
    QTest::newRow("Wayland") << QStringLiteral("wayland") << false;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << false;
}

// The pointer shown during a lock draws nothing: the toolkit's blank shape,
// or under X11 a pointer whose mask lets no pixel through.
void TestPresentation::blankPointer()
{
    QFETCH(QString, platform);
    QFETCH(bool, drawnFromMask);
    // The platform's name is passed in, so each row can run whatever platform the tests themselves
    // run on.
    const QCursor blank = platform::blankCursorFor(platform);
    if (!drawnFromMask) {
        QCOMPARE(blank.shape(), Qt::BlankCursor);
        return;
    }
    QCOMPARE(blank.shape(), Qt::BitmapCursor);
    // In a bitmap mask, 0 is a transparent pixel and 1 an opaque one. The mono format makes
    // pixelIndex() return exactly these two values.
    const QImage mask = blank.mask().toImage().convertToFormat(QImage::Format_Mono);
    // A null mask has no rows, so without this check the loop below would pass without looking at
    // a single pixel.
    QVERIFY(!mask.isNull());
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            QVERIFY2(mask.pixelIndex(x, y) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

// What the window shows of its menu bar: the bar's part of the window's
// backing store, as the last paint left it.
QImage barOnScreen(QMenuBar *bar)
{
    // Lets pending paints finish, so the picture shows the last paint and not the one before it.
    QCoreApplication::processEvents();
    QWidget *window = bar->window();
    // The rectangle is in the widget's units, while copy() takes pixels. They agree at a device
    // pixel ratio of 1.
    const QRect r(bar->mapTo(window, QPoint(0, 0)), bar->size());
    return window->screen()->grabWindow(window->winId()).toImage().copy(r).convertToFormat(
        QImage::Format_RGB32);
}

QImage barRendered(QMenuBar *bar)
{
    // grab() has the whole bar painted afresh, so it serves as the reference for a window in which
    // just parts of the bar were painted again.
    return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The lock greys the bar's items in one go: the bar is not told of each
// item (each notice lays the whole bar out again), it paints again only the
// titles that changed, and what the window shows is the bar as a full
// paint draws it, the same as when the items are greyed one by one.
void TestPresentation::lockedMenuDrawnAsItemByItem()
{
    TFOperacje *w = FOperacje;
    QMenuBar *bar = w->menuBar();
    const QList<QAction *> items{w->Parametry, w->OProgramie, w->Zestawy->menuAction(),
                                 w->MenuCwiczenie->menuAction(), w->Posluchaj};
    // Taken before the lock; the unlocked bar is compared with it later.
    const QImage open = barOnScreen(bar);
    QCOMPARE(open, barRendered(bar));
    // "Posłuchaj" is hidden outside Wskazywanie, and a hidden item stays
    // disabled whatever it is told.
    QList<bool> enabledBefore;
    for (QAction *item : items)
        enabledBefore << item->isEnabled();

    int notices = 0, paints = 0;
    EventWatch watch(bar, [&](QEvent *e) {
        // The comparisons add 0 or 1, and the events still go on to the bar.
        notices += e->type() == QEvent::ActionChanged;
        paints += e->type() == QEvent::Paint;
    });
    w->LockMenu();
    for (QAction *item : items)
        QVERIFY(!item->isEnabled());
    // Checked before any later step can add notices. Disabling the items one by one, as is done
    // further down, does send them.
    QCOMPARE(notices, 0);
    // Paints arrive through the event loop. Waiting for one makes sure the picture taken next
    // shows the locked bar.
    QTRY_VERIFY(paints > 0);
    const QImage locked = barOnScreen(bar);
    // Without this, a lock that left the bar's look unchanged would pass the comparison with the
    // fresh paint.
    QVERIFY(locked != open);
    QCOMPARE(locked, barRendered(bar));

    w->UnlockMenu();
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items[i]->isEnabled(), enabledBefore[i]);
    QCOMPARE(barOnScreen(bar), open);

    for (QAction *item : items)
        item->setEnabled(false);
    // The count covers the whole test, so it also shows that UnlockMenu() sent no notices. An item
    // that was already disabled does not change and sends none, which is why the ones enabled at
    // the start are counted.
    QCOMPARE(notices, int(enabledBefore.count(true)));
    QCOMPARE(barOnScreen(bar), locked);
    // The items are given back enabled one by one, as they were disabled; UnlockMenu() is not
    // used, because LockMenu() was not called before.
    for (QAction *item : items)
        item->setEnabled(true);
}

// Builds the application object and runs the test slots. The generated .moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
