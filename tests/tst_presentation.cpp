// The presentation cycle: presses, locks, the replay button, SPACE, and the
// recording that each press asks for.

#include "app/shared_state.h"
#include "app/startup.h"
#include "app/colour.h"
#include "app/sets_menu.h"
#include "app/u_operacje.h"
#include "board/practice.h"
#include "board/practice_ui.h"
#include "board/recording.h"
#include "board/summary_panel.h"
#include "board/u_pudlo.h"
#include "platform/pointer.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>

using testsupport::centreOf;
using testsupport::pressAt;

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

// The resting state in the notation of snapshot(): tiles shown, panel hidden with its handler set,
// pointer shown, menu enabled, both timers stopped. The tests compare whole strings, so a change
// to the format in snapshot() has to be made here and in cycle_data() too.
QString board()
{
    return QStringLiteral("tiles=V full=H handler=A replay=H pointer=S menu=E t1=S tb=S");
}

// A compact picture of the cycle's state.
QString snapshot()
{
    // Visible or hidden is V or H for widgets and S or H for the pointer. The panel's handler is A
    // when set and D when not, the menu is E or D, and a timer is R while running and S when
    // stopped.
    TFOperacje *w = FOperacje;
    // Both flags start true and are narrowed tile by tile. A board with some tiles shown and
    // others hidden leaves both false and gives "?", which matches no expected state.
    bool tilesVisible = true, tilesHidden = true;
    for (CaptionPanel *tile : w->tiles()) {
        tilesVisible = tilesVisible && tile->isVisible();
        tilesHidden = tilesHidden && !tile->isVisible();
    }
    // The pointer is judged in two independent ways, by the platform's show/hide count, where 0
    // and above mean shown, and by the override cursor being blank.
    const bool pointerShown = platform::cursorCount() >= 0;
    const bool blank = QGuiApplication::overrideCursor()
        && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
    // Shown must mean not blank, so equal values are a contradiction. Returning a sentence instead
    // of the picture makes the caller's comparison fail with the cause in its output.
    if (pointerShown == blank)
        return QStringLiteral("pointer count and override disagree");
    const bool menuEnabled = w->Parametry->isEnabled();
    // The three entries are locked and unlocked together, so the picture needs a single letter for
    // them. A partly locked menu is reported in words.
    if (menuEnabled != w->OProgramie->isEnabled()
        || menuEnabled != w->Zestawy->menuAction()->isEnabled())
        return QStringLiteral("menu items disagree");
    // Each chained arg() fills the lowest numbered marker still left, so the order of the calls is
    // the order of the fields.
    return QStringLiteral("tiles=%1 full=%2 handler=%3 replay=%4 pointer=%5 menu=%6 t1=%7 tb=%8")
        .arg(tilesVisible ? "V" : tilesHidden ? "H" : "?")
        .arg(w->PFull->isVisible() ? "V" : "H")
        .arg(w->PFull->onMouseDown() ? "A" : "D")
        .arg(w->BReplay->isVisible() ? "V" : "H")
        .arg(pointerShown ? "S" : "H")
        .arg(menuEnabled ? "E" : "D")
        .arg(w->Timer1->isActive() ? "R" : "S")
        .arg(w->TimerBReplay->isActive() ? "R" : "S");
}

// The sound output of the tests that also notes which syllable each
// playback was of.
class HeardOutput : public testsupport::RecordingOutput {
public:
    // Syllables in the order played. findSnapshot() empties this list after reading it, while
    // `paths` in the base class goes on growing, so totals have to be taken from `paths`.
    QStringList heard;
    void playRecording(const QString &recording, const QString &copyPath) override
    {
        // The name comes from the original recording, since the temporary copy has the same name
        // whichever syllable is played. "ma.WAV" is noted as "ma".
        heard << QFileInfo(recording).completeBaseName();
        // The base class still has to see the call: the tests also read its paths and contents.
        RecordingOutput::playRecording(recording, copyPath);
    }
};

// The step's menu item, by its one-letter name in the tables.
QAction *stepItem(const QString &letter)
{
    // A letter other than W or C falls through to Powtarzanie. In cycle() the comparison with
    // stepLetter() right after the trigger catches a mistyped letter.
    return letter == QLatin1String("W")   ? FOperacje->Wskazywanie
        : letter == QLatin1String("C") ? FOperacje->Czytanie
                                        : FOperacje->Powtarzanie;
}

// The inverse of stepItem(). It asks the exercise object for its step and not the menu for its
// check marks, so the two can be checked against each other.
QString stepLetter()
{
    switch (FOperacje->Cwiczenie->step()) {
    case practice::Step::Wskazywanie:
        return QStringLiteral("W");
    case practice::Step::Czytanie:
        return QStringLiteral("C");
    case practice::Step::Powtarzanie:
        break;
    }
    return QStringLiteral("P");
}

// Calls `timer`'s handler as the event loop would: only while it runs.
void tick(QTimer *timer, const std::function<void()> &handler)
{
    // A stopped timer makes the tick do nothing. The tables use this to show that nothing was
    // pending: a "tickCall" after the right tile was pressed leaves the state as it was.
    if (timer->isActive())
        handler();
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

// Draws `script` first, then the highest number allowed, which keeps every
// item in its place.
practice::RandomSource scripted(QList<int> script)
{
    // The list is held by a shared pointer so that copies of the source draw from one script and
    // do not each start it again. It also lets the lambda, whose call operator is const, take
    // numbers off the list.
    auto left = std::make_shared<QList<int>>(std::move(script));
    return [left](int bound) {
        // With the script used up, a bound of 3 gives 2 and a bound of 2 gives 1. In a shuffle
        // that swaps from the end, these swap an item with itself.
        if (left->isEmpty())
            return bound - 1;
        const int r = left->takeFirst();
        // A scripted number that is too large is cut to the highest allowed, so the result stays
        // within 0 to bound - 1 for a positive bound.
        return r < bound ? r : bound - 1;
    };
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so rows share no windows, settings or recorded sounds. A slot whose name ends
// in _data fills the table for the slot without that ending.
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
    void findStepTimings();
    void roundOrder_data();
    void roundOrder();
    void roundsFromASeed();
    void findRecording_data();
    void findRecording();
    void findRecordingSkipsWhatIsNoFile();
    void colour();
    void blankPointer_data();
    void blankPointer();
    void lockedMenuDrawnAsItemByItem();

private:
    // The platform layer is given this object's address in init() and has it taken away in
    // cleanup(). As a member it outlives the session's windows.
    HeardOutput sound_;
    // Held by pointer so that init() can build a new session and cleanup() can destroy it while
    // the test object itself stays.
    std::unique_ptr<testsupport::Session> session_;
};

void TestPresentation::init()
{
    // The three files fill P1 to P3 and leave P4 to P9 empty. The capital extension and the Polish
    // letter are there for the lookup tests.
    const QStringList recordings{QStringLiteral("ba.wav"), QStringLiteral("ma.WAV"),
                                 QStringLiteral("źle.wav")};
    // The windows are left unopened at this point because the TEMP folder and the sound output
    // have to be in place before them.
    session_ = std::make_unique<testsupport::Session>(
        testsupport::Session::Folders{{QStringLiteral("Zasoby/Zasoby_1"), recordings}},
        testsupport::Session::Open::Later);
    QVERIFY(session_->isValid());
    QDir(session_->path()).mkdir(QStringLiteral("temp"));
    // The temporary copy of a recording is expected in this folder; the replay tests compare its
    // full path.
    qputenv("TEMP", QFile::encodeName(session_->path() + QStringLiteral("/temp")));
    // Assigning a fresh value clears what earlier tests recorded but keeps the object's address.
    sound_ = {};
    platform::setSoundOutput(&sound_);
    session_->openWindows();
    showMainWindow();
    FOperacje->activateWindow();
    // Key presses go to the active window's focus widget, so a test that sends SPACE before the
    // window is active could lose it.
    QVERIFY(QTest::qWaitForWindowActive(FOperacje));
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
    // During the first lock Timer1 runs, the panel has no press handler and the pointer is hidden.
    const QString locked = QStringLiteral("tiles=H full=V handler=D replay=H pointer=H menu=D t1=R tb=S");
    // Once Timer1 has ended, a press on the panel is accepted again and the pointer is back. The
    // menu stays disabled until the board returns.
    const QString open = QStringLiteral("tiles=H full=V handler=A replay=V pointer=S menu=D t1=S tb=S");
    const QString openNoButton = QStringLiteral("tiles=H full=V handler=A replay=H pointer=S menu=D t1=S tb=S");
    // The lock after the replay button differs from the first one only in its timer: TimerBReplay
    // runs and Timer1 does not.
    const QString replayLock = QStringLiteral("tiles=H full=V handler=D replay=H pointer=H menu=D t1=S tb=R");

    // states[i] is the picture right after steps[i], so the two lists of a row must be equally
    // long. A step that only changes a setting repeats the state before it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    // Presses on the panel and on a tile's place during the lock leave the state alone. After
    // "tick1" the same press on the panel brings the board back.
    QTest::newRow("press, lock ignores presses, tick, return")
        << QStringList{"tile 2 left", "full left", "tile 5 left", "tick1", "full left"}
        << QStringList{locked, locked, locked, open, board()};
    QTest::newRow("right and middle buttons act like the left")
        << QStringList{"tile 1 right", "tick1", "full middle"}
        << QStringList{locked, open, board()};
    // The step sends both presses at once, and a single tick and return must be enough to reach
    // the board again.
    QTest::newRow("double press presents once")
        << QStringList{"tile 3 double", "tick1", "full left"}
        << QStringList{locked, open, board()};
    // The replay button is pressed twice to show that its lock can be repeated. The press on the
    // panel between "replay" and "tickReplay" must not end the presentation.
    QTest::newRow("replay button locks again")
        << QStringList{"tile 1 left", "tick1", "replay", "full left", "tickReplay", "replay",
                       "tickReplay", "full left"}
        << QStringList{locked, open, replayLock, replayLock, open, replayLock, open, board()};
    QTest::newRow("no replay button when unticked")
        << QStringList{"noReplayButton", "tile 1 left", "tick1", "full left"}
        << QStringList{board(), locked, openNoButton, board()};
    // The states are those of a presentation with sound: the locks depend on the timers and not on
    // anything being played.
    QTest::newRow("voice off still locks")
        << QStringList{"voiceOff", "tile 1 left", "tick1", "replay", "tickReplay", "full left"}
        << QStringList{board(), locked, open, replayLock, open, board()};
    QTest::newRow("space during a presentation keeps the state")
        << QStringList{"tile 1 left", "space", "tick1", "space", "full left"}
        << QStringList{locked, locked, open, open, board()};
    QTest::newRow("a press right after the return starts a new presentation")
        << QStringList{"tile 1 left", "tick1", "full left", "tile 1 left"}
        << QStringList{locked, open, board(), locked};
    // The button is unticked in the settings, yet the expected state after "tick1" shows it: in
    // Czytanie it is the way to hear the syllable. "tickDelay" finds its timer stopped, hence
    // "heard 0".
    QTest::newRow("Czytanie: silent at the delay, replay button after the lock")
        << QStringList{"step C", "noReplayButton", "tile 1 left", "tickDelay", "heard 0", "tick1",
                       "replay", "heard 1", "tickReplay", "full left"}
        << QStringList{board(), board(), locked, locked, locked, open, replayLock, replayLock, open,
                       board()};
    // The voice setting silences the button but does not remove it, and pressing it still starts
    // the replay lock.
    QTest::newRow("Czytanie with the voice off: the replay button is silent")
        << QStringList{"step C", "voiceOff", "tile 2 left", "tick1", "replay", "heard 0", "tickReplay",
                       "space", "full left"}
        << QStringList{board(), board(), locked, open, replayLock, replayLock, open, open, board()};
    // After the return to Powtarzanie the unticked setting counts again, so the state after
    // "tick1" has no button, and the delay timer plays the recording once.
    QTest::newRow("back to Powtarzanie: the recording after the delay")
        << QStringList{"step C", "step P", "noReplayButton", "tile 1 left", "tickDelay", "heard 1",
                       "tick1", "full left"}
        << QStringList{board(), board(), board(), locked, locked, locked, openNoButton, board()};
}

void TestPresentation::cycle()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    QCOMPARE(snapshot(), board());
    const auto tiles = FOperacje->tiles();
    // Kept to compare at the end, because snapshot() only tells whether the count is below zero.
    const int countBefore = platform::cursorCount();

    for (int i = 0; i < steps.size(); ++i) {
        const QStringList w = steps[i].split(QLatin1Char(' '));
        const QString &what = w[0];
        auto button = [&](const QString &name) {
            return name == QLatin1String("right")    ? Qt::RightButton
                : name == QLatin1String("middle") ? Qt::MiddleButton
                                                   : Qt::LeftButton;
        };
        if (what == QLatin1String("tile")) {
            // The tables number the tiles from 1 and the array from 0, so "tile 2" is tiles[1].
            const QPoint at = centreOf(tiles[w[1].toInt() - 1]);
            if (w[2] == QLatin1String("double")) {
                // The double click goes to the window and not to the tile, so the second press
                // lands on whatever the first one has put under the pointer.
                QTest::mouseDClick(FOperacje->windowHandle(), Qt::LeftButton, {}, at);
            } else {
                pressAt(at, button(w[2]));
            }
        } else if (what == QLatin1String("full")) {
            pressAt(centreOf(FOperacje->PFull), button(w[1]));
        } else if (what == QLatin1String("tick1")) {
            // The handler is called directly, without waiting for the interval, so the row decides
            // when the lock ends.
            FOperacje->Timer1Timer();
        } else if (what == QLatin1String("tickReplay")) {
            FOperacje->TimerBReplayTimer();
        } else if (what == QLatin1String("replay")) {
            QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
        } else if (what == QLatin1String("space")) {
            QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
        } else if (what == QLatin1String("voiceOff")) {
            FParametry->CBNoGlos->setChecked(true);
        } else if (what == QLatin1String("noReplayButton")) {
            FParametry->CBReplay->setChecked(false);
        } else if (what == QLatin1String("step")) {
            stepItem(w[1])->trigger();
            QCOMPARE(stepLetter(), w[1]);
        } else if (what == QLatin1String("tickDelay")) {
            // Goes through tick(), unlike the two lock timers, because rows use this step to show
            // that in Czytanie the delay timer was never started.
            tick(FOperacje->TimerOpozniacz, [] { FOperacje->TimerOpozniaczTimer(); });
        } else if (what == QLatin1String("heard")) {
            // `paths` is not emptied between steps, so the number in a row is the total since the
            // row began.
            QCOMPARE(sound_.paths.size(), w[1].toInt());
        } else {
            // A misspelt step would otherwise do nothing and pass wherever the state is expected
            // to stay the same.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + steps[i]));
        }
        QCOMPARE(snapshot(), states[i]);
        // While shown, the panel must cover the whole client area, so that no tile or gap is left
        // beside it to take a press.
        if (FOperacje->PFull->isVisible())
            QCOMPARE(FOperacje->PFull->geometry(), FOperacje->clientArea()->rect());
    }
    // One show too many would leave the count at 1 instead of 0, which snapshot() still calls
    // shown. Comparing the numbers catches hides and shows that do not pair up, whatever the row
    // did in between.
    if (snapshot() == board())
        QCOMPARE(platform::cursorCount(), countBefore);
}

void TestPresentation::readingStep()
{
    // The menu in "Czytanie" keeps every tile's own syllable and presents
    // it in silence; the replay button plays it through the temporary copy.
    FOperacje->Czytanie->trigger();
    QVERIFY(FOperacje->Czytanie->isChecked());
    QVERIFY(!FOperacje->Powtarzanie->isChecked());
    QVERIFY(!FOperacje->Posluchaj->isVisible());
    // P2 carries "ma". The caption check below shows that this step presents the pressed tile's
    // own syllable.
    pressAt(centreOf(FOperacje->P2), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ma"));
    // With the delay timer stopped nothing is waiting to be played, so the silence checked below
    // does not depend on how long the test takes.
    QVERIFY(!FOperacje->TimerOpozniacz->isActive());
    QVERIFY(!FOperacje->MenuCwiczenie->menuAction()->isEnabled());
    FOperacje->Timer1Timer();
    QVERIFY(sound_.paths.isEmpty());
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    // `heard` names the original recording and `paths` the file handed to the output, which is the
    // temporary copy.
    QCOMPARE(sound_.heard, QStringList{"ma"});
    QCOMPARE(sound_.paths, QStringList{session_->path() + QStringLiteral("/temp/kopia_ansii.xxx")});
    QVERIFY(FOperacje->TimerBReplay->isActive());
    FOperacje->TimerBReplayTimer();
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
    TFOperacje *w = FOperacje;
    TCwiczenie *c = w->Cwiczenie;
    // Exactly one of the three views may be up; any mixture, or none, leaves "?". P1 stands for
    // the whole board. isHidden() reads the widget's own flag and so does not depend on the window
    // being shown.
    QString view = QStringLiteral("?");
    if (!c->PBrawo->isHidden() && w->PFull->isHidden() && w->P1->isHidden())
        view = QStringLiteral("summary(%1)").arg(c->PBrawo->line());
    else if (!w->PFull->isHidden() && w->P1->isHidden() && c->PBrawo->isHidden())
        view = QStringLiteral("full");
    else if (w->PFull->isHidden() && !w->P1->isHidden() && c->PBrawo->isHidden())
        view = QStringLiteral("board");
    // Negative when nothing is sought, as after the last find or in another step. A find moves it
    // on at once: while "ba" is being presented the state already says "ma".
    const int sought = c->round().sought();
    QString dimmed = QStringLiteral("-");
    const auto tiles = w->tiles();
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        // P9 serves as the undimmed reference. It is empty on these boards, and no row may press
        // it as a wrong tile, since the other eight would then look different from it. With
        // several dimmed tiles the last one is reported.
        if (tiles[k]->face() != FOperacje->P9->face())
            dimmed = QString::number(k + 1);
    }
    const QString said = heard.isEmpty() ? QStringLiteral("-") : heard.join(QLatin1Char(','));
    // Emptying the caller's list makes each state show just the playbacks since the one before, so
    // a sound heard twice appears in two states.
    heard.clear();
    const auto run = [](QTimer *t) { return t->isActive() ? "R" : "S"; };
    // The strings go in with one arg() call, which replaces the markers in a single pass, so text
    // inside a syllable cannot be taken for a marker.
    return QStringLiteral("step=%1 view=%2 sought=%3 dim=%4 heard=%5 call=%6 wrong=%7 brawo=%8 menu=%9")
        .arg(stepLetter(), view,
             sought < 0 ? QStringLiteral("-") : Shared.SavedCaptions[std::size_t(sought)], dimmed,
             said, QLatin1String(run(c->TimerPosluchaj)), QLatin1String(run(c->TimerPomylka)),
             QLatin1String(run(c->TimerBrawo)),
             w->MenuCwiczenie->menuAction()->isEnabled() ? QStringLiteral("E") : QStringLiteral("D"));
}

} // namespace

void TestPresentation::findStep_data()
{
    // The board: ba, ma, źle on P1..P3. Without a script the round keeps
    // the board's order.
    QTest::addColumn<QList<int>>("draws");
    // As in cycle_data(), states[i] belongs to steps[i] and the lists must be equally long.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    // Fills in step W for the rows. States in another step are written out in full, as in the last
    // row.
    const auto at = [](const QString &view, const QString &sought, const QString &rest) {
        return QStringLiteral("step=W view=%1 sought=%2 %3").arg(view, sought, rest);
    };
    // The three common endings: nothing pending, the call timer running on the board, and a
    // presentation, during which the menu is disabled and the call timer is stopped.
    const QString quiet = QStringLiteral("dim=- heard=- call=S wrong=S brawo=S menu=E");
    const QString calling = QStringLiteral("dim=- heard=- call=R wrong=S brawo=S menu=E");
    const QString presented = QStringLiteral("dim=- heard=- call=S wrong=S brawo=S menu=D");

    // On the board "posluchaj" and Enter each play the sought syllable again. Once tile 1 is
    // found, the same two steps add nothing to `heard`, although "ma" is already the one sought.
    QTest::newRow("the sought syllable after a second, again on request")
        << QList<int>{}
        << QStringList{"step W", "tickCall", "posluchaj", "enter", "tile 1 left", "enter", "posluchaj"}
        << QStringList{at("board", "ba", calling),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E"),
                       at("full", "ma", presented), at("full", "ma", presented),
                       at("full", "ma", presented)};
    // While the wrong-press timer runs, further presses and "posluchaj" are ignored and tile 2
    // stays the dimmed one. Its end undims the tile and plays "ba" again. After the find the delay
    // plays "ba", the presented syllable, and not "ma", the one sought next.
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
    // The right press stops the call timer, so the "tickCall" after it plays nothing into the
    // presentation.
    QTest::newRow("a press before the call: found at the first press")
        << QList<int>{}
        << QStringList{"step W", "tile 1 left", "tickCall", "tick1", "full left"}
        << QStringList{at("board", "ba", calling), at("full", "ma", presented),
                       at("full", "ma", presented), at("full", "ma", presented),
                       at("board", "ma", calling)};
    // P4 has no syllable, but a press on it counts as a wrong answer: it is dimmed, and the sought
    // syllable is played again afterwards.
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
    // One state for each of the twelve steps of the round. After the last find nothing is sought,
    // though źle is still being presented; the summary takes the board's place on the press that
    // ends that presentation. It says 2 of 3 because "ma" took a wrong press first.
    const QStringList roundStates = {
        at("board", "ba", calling), at("full", "ma", presented), at("full", "ma", presented),
        at("board", "ma", calling), at("board", "ma", "dim=1 heard=- call=S wrong=R brawo=S menu=E"),
        at("board", "ma", "dim=- heard=ma call=S wrong=S brawo=S menu=E"),
        at("full", QStringLiteral("źle"), presented), at("full", QStringLiteral("źle"), presented),
        at("board", QStringLiteral("źle"), calling), at("full", "-", presented),
        at("full", "-", presented),
        at("summary(Za pierwszym razem: 2 z 3)", "-", "dim=- heard=- call=S wrong=S brawo=R menu=D")};
    // In this row and the next, + binds tighter than <<, so the extra steps are joined to the
    // shared round before the row receives the list.
    QTest::newRow("the summary counts the first-time finds; 4 s end it")
        << QList<int>{} << round + QStringList{"tickBrawo", "tickCall"}
        << roundStates
               + QStringList{at("board", "ba", calling),
                             at("board", "ba", "dim=- heard=ba call=S wrong=S brawo=S menu=E")};
    // The press on the summary starts the next round but is no answer in it; the press on tile 1
    // after it is the first one to count.
    QTest::newRow("a press ends the summary")
        << QList<int>{} << round + QStringList{"summary left", "tile 1 left"}
        << roundStates + QStringList{at("board", "ba", calling), at("full", "ma", presented)};
    // The second round's shuffle would start with źle, which ended the
    // first: it starts with ma.
    QTest::newRow("the next round never starts with the syllable that ended the last")
        << QList<int>{2, 1, 0, 1, 0} << round + QStringList{"summary left"}
        << roundStates + QStringList{at("board", "ma", calling)};
    // The new folder drops the dimmed tile and the running timer and starts a round over ko and
    // ty. The call waits, however: "tickCall" does nothing until "closed" reports the end of the
    // dialog, so no syllable is played behind it.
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
    // Leaving the step undims tile 2 and stops the timer. The same tile, wrong a moment before, is
    // then presented like any other.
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
    // Written for every row, though just one switches to it. The names sort as ko, ty, which puts
    // them on P1 and P2.
    writeDistinctRecordings(session_->path() + QStringLiteral("/Zasoby/Zasoby_2"),
                            {QStringLiteral("ko.wav"), QStringLiteral("ty.wav")});
    // Must come before "step W", which begins the first round. With the draws 2, 1, 0, 1, 0 the
    // first two keep ba, ma, źle; the next two give źle, ma, ba; the last moves źle from the
    // start, so the second round begins with ma.
    FOperacje->Cwiczenie->setRandomSource(scripted(draws));
    // The table ticks every timer itself, whatever the machine's pace.
    for (QTimer *t : {FOperacje->Timer1, FOperacje->TimerOpozniacz, FOperacje->Cwiczenie->TimerPosluchaj,
                      FOperacje->Cwiczenie->TimerPomylka, FOperacje->Cwiczenie->TimerBrawo})
        t->setInterval(3600 * 1000);
    const auto tiles = FOperacje->tiles();
    // The round may hide and show the pointer several times; the count is compared again at the
    // end.
    const int countBefore = platform::cursorCount();

    for (int i = 0; i < steps.size(); ++i) {
        const QStringList w = steps[i].split(QLatin1Char(' '));
        const QString &what = w[0];
        TCwiczenie *c = FOperacje->Cwiczenie;
        if (what == QLatin1String("step")) {
            stepItem(w[1])->trigger();
        } else if (what == QLatin1String("tile")) {
            pressAt(centreOf(tiles[w[1].toInt() - 1]), Qt::LeftButton);
        } else if (what == QLatin1String("full")) {
            pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
        } else if (what == QLatin1String("summary")) {
            pressAt(centreOf(c->PBrawo), Qt::LeftButton);
        } else if (what == QLatin1String("tick1")) {
            tick(FOperacje->Timer1, [] { FOperacje->Timer1Timer(); });
        } else if (what == QLatin1String("tickDelay")) {
            tick(FOperacje->TimerOpozniacz, [] { FOperacje->TimerOpozniaczTimer(); });
        } else if (what == QLatin1String("tickCall")) {
            tick(c->TimerPosluchaj, [c] { c->TimerPosluchajTimer(); });
        } else if (what == QLatin1String("tickWrong")) {
            tick(c->TimerPomylka, [c] { c->TimerPomylkaTimer(); });
        } else if (what == QLatin1String("tickBrawo")) {
            tick(c->TimerBrawo, [c] { c->TimerBrawoTimer(); });
        } else if (what == QLatin1String("posluchaj")) {
            FOperacje->Posluchaj->trigger();
        } else if (what == QLatin1String("enter")) {
            QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Return);
        } else if (what == QLatin1String("folder")) {
            // As the settings dialog's folder field reports a new folder.
            FParametry->DEKatalog->setText(session_->path() + QStringLiteral("/Zasoby/") + w[1]);
        } else if (what == QLatin1String("closed")) {
            // Stands for the closing of the settings dialog, which this row never opens.
            c->DialogClosed();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + steps[i]));
        }
        // Passes the list by reference, and findSnapshot() empties it for the next step.
        QCOMPARE(findSnapshot(sound_.heard), states[i]);
    }
    // Every tile keeps its syllable and its place; the pointer is as found
    // whenever the board is back.
    if (!FOperacje->P1->isHidden())
        QCOMPARE(platform::cursorCount(), countBefore);
    // No step of any row may make the output ask for an alert, wrong presses included.
    QCOMPARE(sound_.alerts, 0);
}

void TestPresentation::findStepNeedsTheVoice()
{
    // Refused with the voice off, from either other step; nothing changes.
    FParametry->CBNoGlos->setChecked(true);
    // Tried from both other steps, because a refusal must lead back to the step it came from and
    // not to a fixed one.
    for (QAction *from : {FOperacje->Powtarzanie, FOperacje->Czytanie}) {
        from->trigger();
        // Cleared after the first trigger, so the count of 1 below belongs to the refusal alone.
        // It also leaves a single message in the log after the loop.
        session_->log.messages.clear();
        FOperacje->Wskazywanie->trigger();
        QCOMPARE(session_->log.messages.size(), 1);
        QCOMPARE(session_->log.messages[0].title, QStringLiteral("Kirela"));
        QCOMPARE(session_->log.messages[0].text,
                 QStringLiteral("Wskazywanie potrzebuje głosu. Odznacz „wyłącz głos” w Ustawieniach."));
        // Triggering a checkable item ticks it, so the check mark has to be found back on the
        // earlier item after the refusal.
        QVERIFY(from->isChecked());
        QVERIFY(!FOperacje->Wskazywanie->isChecked());
        QVERIFY(!FOperacje->Posluchaj->isVisible());
        QVERIFY(!FOperacje->Cwiczenie->TimerPosluchaj->isActive());
    }

    // Settings confirmed with the voice off while finding: back to
    // Powtarzanie, with the board's own presses.
    FParametry->CBNoGlos->setChecked(false);
    FOperacje->Wskazywanie->trigger();
    QVERIFY(FOperacje->Wskazywanie->isChecked());
    QVERIFY(FOperacje->Posluchaj->isVisible());
    // Queued before ParametryClick(), which does not return until the dialog is closed. The lambda
    // runs inside the dialog's event loop, turns the voice off and confirms.
    QTimer::singleShot(0, FParametry, [] {
        FParametry->CBNoGlos->setChecked(true);
        FParametry->BOKClick();
    });
    FOperacje->ParametryClick();
    QVERIFY(FOperacje->Powtarzanie->isChecked());
    QVERIFY(!FOperacje->Wskazywanie->isChecked());
    QCOMPARE(FOperacje->Cwiczenie->step(), practice::Step::Powtarzanie);
    QVERIFY(!FOperacje->Posluchaj->isVisible());
    QVERIFY(!FOperacje->Cwiczenie->TimerPosluchaj->isActive());
    // P3 was not the sought tile, so its being presented shows that presses are no longer judged
    // as answers.
    pressAt(centreOf(FOperacje->P3), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("źle"));
    // Still the one message from the loop: the fall back to Powtarzanie is made without a message.
    QCOMPARE(session_->log.messages.size(), 1);

    // With the voice on, the settings closing is a return to the board: the
    // sought syllable follows a second later.
    FOperacje->Timer1Timer();
    pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    FParametry->CBNoGlos->setChecked(false);
    FOperacje->Wskazywanie->trigger();
    // Choosing the step had already started the timer. It is stopped by hand so that finding it
    // running after the dialog proves that the closing started it.
    FOperacje->Cwiczenie->TimerPosluchaj->stop();
    QTimer::singleShot(0, FParametry, [] { FParametry->BOKClick(); });
    FOperacje->ParametryClick();
    QVERIFY(FOperacje->Wskazywanie->isChecked());
    QVERIFY(FOperacje->Cwiczenie->TimerPosluchaj->isActive());
}

void TestPresentation::findStepTimings()
{
    // Reads the intervals of newly built windows. findStep() sets its own, but those windows are
    // gone before this test begins.
    TCwiczenie *c = FOperacje->Cwiczenie;
    QCOMPARE(c->TimerPosluchaj->interval(), 1000);
    QCOMPARE(c->TimerPomylka->interval(), 700);
    QCOMPARE(c->TimerBrawo->interval(), 4000);
    for (QTimer *t : {c->TimerPosluchaj, c->TimerPomylka, c->TimerBrawo})
        QVERIFY(!t->isActive());
    // Every start begins with Powtarzanie.
    QVERIFY(FOperacje->Powtarzanie->isChecked());
    QCOMPARE(c->step(), practice::Step::Powtarzanie);
}

void TestPresentation::roundOrder_data()
{
    QTest::addColumn<QList<int>>("items");
    // The item that may not come first, or -1 for none.
    QTest::addColumn<int>("avoid");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("highest draws keep the order") << QList<int>{0, 1, 2} << -1 << QList<int>{} << QList<int>{0, 1, 2};
    // Swapping from the end: the first 0 exchanges places 2 and 0, giving 2, 1, 0; the second
    // exchanges places 1 and 0, giving 1, 2, 0.
    QTest::newRow("lowest draws") << QList<int>{0, 1, 2} << -1 << QList<int>{0, 0} << QList<int>{1, 2, 0};
    // The first two draws give 1, 2, 0 as above, which starts with the item to avoid. The third
    // draw, 1, picks the second of the two places after the start, and the exchange gives 0, 2, 1.
    QTest::newRow("the one to avoid moves away from the start")
        << QList<int>{0, 1, 2} << 1 << QList<int>{0, 0, 1} << QList<int>{0, 2, 1};
    // The shuffle already starts with 1, so the avoided 0 may stay at the end and no third draw is
    // needed.
    QTest::newRow("the one to avoid elsewhere changes nothing")
        << QList<int>{0, 1, 2} << 0 << QList<int>{0, 0} << QList<int>{1, 2, 0};
    // There is no other place to move the item to, so avoiding has to give way and not loop or
    // fail.
    QTest::newRow("a board of one starts with it anyway") << QList<int>{4} << 4 << QList<int>{} << QList<int>{4};
    // The highest draw keeps 3, 7, which starts with the avoided 3; the single remaining place
    // then takes it.
    QTest::newRow("two: the other first") << QList<int>{3, 7} << 3 << QList<int>{} << QList<int>{7, 3};
    QTest::newRow("nothing to seek") << QList<int>{} << 2 << QList<int>{} << QList<int>{};
}

void TestPresentation::roundOrder()
{
    QFETCH(QList<int>, items);
    QFETCH(int, avoid);
    QFETCH(QList<int>, draws);
    QFETCH(QList<int>, order);
    // The namespace is needed because this member function has the same name and would hide the
    // tested one.
    QCOMPARE(practice::roundOrder(items, avoid, scripted(draws)), order);
}

void TestPresentation::roundsFromASeed()
{
    // Rounds over eight syllables from a seeded source: each a shuffle of
    // all of them, none starting with the one that ended the round before,
    // the same for the same seed; the counts follow the wrong presses.
    const QList<int> items{0, 1, 2, 4, 5, 6, 7, 8};
    // The numbers leave out 3, as on a board with an empty tile among the filled ones, so a round
    // cannot take the items for 0 to size - 1.
    auto rounds = [&](quint32 seed) {
        // Made anew for each call, so equal seeds repeat the whole sequence. It is shared because
        // the lambda may be copied, and the copies must advance one generator.
        auto generator = std::make_shared<QRandomGenerator>(seed);
        const practice::RandomSource random = [generator](int bound) {
            return int(generator->bounded(bound));
        };
        // One object serves all 200 rounds, since it has to remember which syllable ended the
        // round before.
        practice::Round round;
        QList<QList<int>> orders;
        // Matches no item, so the first round may start with any of them.
        int lastEnded = -1;
        for (int r = 0; r < 200; ++r) {
            round.begin(items, random);
            orders << round.order();
            QList<int> sorted = round.order();
            std::sort(sorted.begin(), sorted.end());
            // The lambda returns a list, so QVERIFY, which returns without a value, cannot be used
            // in it. An empty list stands for failure and is caught by the size check below.
            if (sorted != items || round.order().first() == lastEnded)
                return QList<QList<int>>();
            // A wrong press before every third syllable.
            for (int i = 0; i < items.size(); ++i) {
                // Wrong presses come before i = 0, 3 and 6. Tile 0 serves as the wrong one unless
                // it is sought, and then tile 1 does. Three of the eight syllables are thus not
                // found at the first press, which leaves the 5 expected below.
                if (i % 3 == 0 && round.press(round.sought() == 0 ? 1 : 0) != practice::Round::Answer::Wrong)
                    return QList<QList<int>>();
                if (round.press(round.sought()) != practice::Round::Answer::Found)
                    return QList<QList<int>>();
            }
            // Once the round is over, a press must be ignored and not counted as wrong or matched
            // against an ended order.
            if (!round.over() || round.firstTime() != 5 || round.size() != 8
                || round.press(0) != practice::Round::Answer::Ignored)
                return QList<QList<int>>();
            lastEnded = round.order().last();
        }
        return orders;
    };
    const QList<QList<int>> first = rounds(19);
    // Comes first: two failed runs would both be empty and would compare equal in the next check.
    QCOMPARE(first.size(), 200);
    QCOMPARE(rounds(19), first);
    // Guards against a source that ignores its seed. Eight items have 40320 orders, so 200 rounds
    // should rarely repeat one, and the bound of 150 below leaves ample room.
    QVERIFY(rounds(20) != first);
    // The orders differ from round to round.
    QVERIFY(QSet<QList<int>>(first.begin(), first.end()).size() > 150);

    // The summary's words.
    QCOMPARE(practice::summaryTitle(), QStringLiteral("Brawo!"));
    QCOMPARE(practice::summaryCount(5, 8), QStringLiteral("Za pierwszym razem: 5 z 8"));
}

void TestPresentation::pressOnEmptyTile()
{
    // The folder has three recordings: P4 is empty. It presents an empty
    // panel under the same lock and asks for no recording.
    QVERIFY(FOperacje->P4->caption().isEmpty());
    pressAt(centreOf(FOperacje->P4), Qt::LeftButton);
    QVERIFY(FOperacje->PFull->isVisible());
    QCOMPARE(FOperacje->PFull->caption(), QString());
    QVERIFY(FOperacje->Timer1->isActive());
    // With no recording to play the delay timer stays stopped, while Timer1 runs as for any other
    // tile.
    QVERIFY(!FOperacje->TimerOpozniacz->isActive());
    QCOMPARE(Shared.PresentedTile, FOperacje->P4);
}

void TestPresentation::upperCaseTileFindsRecording()
{
    // The number is in blue, green, red order, so 0x0000FF is the pure red that the panel is
    // expected to show below.
    FOperacje->SyllableColour = 0x0000FF;
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(Shared.TilesUpper, 1);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));

    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    QCOMPARE(FOperacje->PFull->fontColour(), QColor(255, 0, 0));
    // The presentation takes over the board's case when the tile is pressed. From then on SPACE
    // changes the panel's case alone.
    QCOMPARE(Shared.PresentUpper, 1);
    QVERIFY(FOperacje->TimerOpozniacz->isActive());
    // The caption is "BA", yet the file found is "ba.wav": the lookup must not depend on the case
    // shown on the board.
    QCOMPARE(Shared.Player->FileName, Shared.SyllableDir + QStringLiteral("ba.wav"));
    QVERIFY(Shared.Player->Delayed);

    // SPACE shows the loaded caption on the panel; the board keeps its case.
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ba"));
    FOperacje->Timer1Timer();
    pressAt(centreOf(FOperacje->PFull), Qt::LeftButton);
    QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));

    // "ma" is recorded as "ma.WAV", "źle" in Polish letters.
    for (auto [tile, file] : {std::pair{FOperacje->P2, "ma.WAV"}, std::pair{FOperacje->P3, "źle.wav"}}) {
        // Stopped first, so that finding it running after the press shows that this press found
        // its recording and started the delay.
        FOperacje->TimerOpozniacz->stop();
        pressAt(centreOf(tile), Qt::LeftButton);
        QCOMPARE(Shared.Player->FileName, Shared.SyllableDir + QString::fromUtf8(file));
        QVERIFY(FOperacje->TimerOpozniacz->isActive());
        FOperacje->Timer1Timer();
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
    FOperacje->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    // No events have been processed since the press, so no paint can have happened yet. The work
    // is merely noted as pending, with the timer as a fallback.
    QVERIFY(!sound_.held);
    QVERIFY(Shared.Player->Pending == Waiting::Prepare);
    QVERIFY(FOperacje->TimerFrameWait->isActive());
    FOperacje->TimerFrameWait->stop(); // the frame (and a short wait after it) alone, then
    // Waits in the event loop, which lets the panel paint. With the timer stopped, the paint is
    // what gets the device opened.
    QTRY_VERIFY(sound_.held);
    QVERIFY(Shared.Player->Pending == Waiting::Nothing);
    QVERIFY(sound_.paths.isEmpty());
    // Opening the device plays nothing; the sound starts with the delay timer's handler.
    FOperacje->TimerOpozniaczTimer();
    QCOMPARE(sound_.paths.size(), 1);
    FOperacje->Timer1Timer();
    FOperacje->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    // The return does not close the device at once either: the release waits for the board's
    // frame, as the preparation waited for the panel's.
    QVERIFY(sound_.held);
    QCOMPARE(sound_.releases, 0);
    FOperacje->TimerFrameWait->stop();
    QTRY_COMPARE(sound_.releases, 1);
    QVERIFY(!sound_.held);

    // No frame: the timer's end does it, once.
    FOperacje->P1MouseDown(FOperacje->P2, Qt::LeftButton);
    // This time the events are not processed at all and the timer's handler alone has to do the
    // work and clear the request.
    QVERIFY(!sound_.held);
    FOperacje->TimerFrameWaitTimer();
    QVERIFY(sound_.held);
    QVERIFY(!FOperacje->TimerFrameWait->isActive());
    QVERIFY(Shared.Player->Pending == Waiting::Nothing);
    FOperacje->TimerOpozniaczTimer();
    QCOMPARE(sound_.paths.size(), 2);
    QCOMPARE(sound_.heard, (QStringList{QStringLiteral("ba"), QStringLiteral("ma")}));

    // A press before the return's frame: the release is asked for first,
    // then the device is held again.
    FOperacje->Timer1Timer();
    FOperacje->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    FOperacje->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    // The release from the return was still pending. The new press carries it out at once, raising
    // the count from 1 to 2, and its own preparation becomes the pending work.
    QCOMPARE(sound_.releases, 2);
    FOperacje->TimerFrameWaitTimer();
    QVERIFY(sound_.held);

    // The first frame after a request shortens the wait (the window system
    // has the frame, and draws it meanwhile); a later frame does not put
    // the work off again.
    FOperacje->Timer1Timer();
    FOperacje->PFullMouseDown(FOperacje->PFull, Qt::LeftButton);
    QCOMPARE(FOperacje->TimerFrameWait->interval(), 100);
    Shared.Player->FrameOut();
    QVERIFY(FOperacje->TimerFrameWait->isActive());
    // The first frame replaces the wait of 100 ms with one of 60 ms; the device is still held,
    // because the release comes when that time is up.
    QCOMPARE(FOperacje->TimerFrameWait->interval(), 60);
    QVERIFY(sound_.held);
    FOperacje->TimerFrameWait->stop();
    // The second frame must not start the stopped timer again. If it did, a window that kept
    // repainting could delay the release without end.
    Shared.Player->FrameOut();
    QVERIFY(!FOperacje->TimerFrameWait->isActive());
    FOperacje->TimerFrameWaitTimer();
    QCOMPARE(sound_.releases, 3);
    QVERIFY(!sound_.held);
}

void TestPresentation::presentationFontLoadedAhead()
{
    // The pointer comes over a tile: the syllable's font is looked up
    // before the press.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent straight to the tile, so the test does not depend on where the real pointer is.
    QCoreApplication::sendEvent(FOperacje->P5, &enter);
    QVERIFY(FOperacje->PFull->fontLoadedAhead());
    const QString before = FOperacje->PFull->font().family();
    // Another font chosen: looked up again the next time.
    QObject *other = before == QStringLiteral("Arial") ? FParametry->RBTimesNewRoman : FParametry->RBArial;
    // The handler learns the chosen font from the button passed to it. `other` was picked to
    // differ from the current font, so the family is bound to change.
    FParametry->RBTimesNewRomanChange(other);
    QVERIFY(FOperacje->PFull->font().family() != before);
    // The change has to drop the mark, or the next presentation would count on a lookup made for
    // the old font.
    QVERIFY(!FOperacje->PFull->fontLoadedAhead());
    QCoreApplication::sendEvent(FOperacje->P1, &enter);
    QVERIFY(FOperacje->PFull->fontLoadedAhead());
    // The presentation in it finds it as it was looked up.
    FOperacje->P1MouseDown(FOperacje->P1, Qt::LeftButton);
    QVERIFY(FOperacje->PFull->fontLoadedAhead());
}

void TestPresentation::replayPlaysAtOnce()
{
    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    FOperacje->TimerOpozniaczTimer();
    FOperacje->Timer1Timer();
    QCOMPARE(sound_.paths.size(), 1);
    QVERIFY(FOperacje->BReplay->isVisible());
    // Cleared so that the name found after the click must have been set by the replay button and
    // not left over from the first playback.
    Shared.Player->FileName.clear();
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    QCOMPARE(Shared.Player->FileName, Shared.SyllableDir + QStringLiteral("ba.wav"));
    // The replay skips the delay: the player is not marked as delayed and the delay timer stays
    // stopped.
    QVERIFY(!Shared.Player->Delayed);
    QVERIFY(!FOperacje->TimerOpozniacz->isActive());
    // Played at once through the temporary copy, which holds the recording.
    QCOMPARE(sound_.paths.size(), 2);
    QCOMPARE(sound_.paths[1], session_->path() + QStringLiteral("/temp/kopia_ansii.xxx"));
    // Compares the bytes as well as the path, because the copy's name is the same for each
    // recording and would not reveal a stale copy.
    QCOMPARE(sound_.contents[1], testsupport::tinyWav());
    QCOMPARE(sound_.alerts, 0);

    // With the voice off the replay button plays nothing.
    FOperacje->TimerBReplayTimer();
    FParametry->CBNoGlos->setChecked(true);
    QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    // Still the two playbacks from before. The lock was started all the same, which is why its
    // timer's handler is called next.
    QCOMPARE(sound_.paths.size(), 2);
    FOperacje->TimerBReplayTimer();

    // After the replay button the panel holds the focus and takes SPACE.
    QCOMPARE(QApplication::focusWidget(), FOperacje->PFull);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    // SPACE has changed the panel's caption and left the board's case at 0.
    QCOMPARE(Shared.TilesUpper, 0);
    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("ba"));
}

void TestPresentation::spaceNeverPressesReplay()
{
    // Timer1's handler is needed to end the lock, since the replay button is not shown before
    // that.
    pressAt(centreOf(FOperacje->P1), Qt::LeftButton);
    FOperacje->Timer1Timer();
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
    // A push button that holds the focus is clicked by SPACE, so neither the return of the focus
    // nor Tab may put the focus on the replay button.
    QVERIFY(QApplication::focusWidget() != FOperacje->BReplay);

    QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    QCOMPARE(FOperacje->PFull->caption(), QStringLiteral("BA"));
    // A click on the button would have started this timer and hidden the button.
    QVERIFY(!FOperacje->TimerBReplay->isActive());
    QVERIFY(FOperacje->BReplay->isVisible());
}

void TestPresentation::findRecording_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<QString>("found");

    const QStringList both = {QStringLiteral("BA.wav"), QStringLiteral("ba.wav")};
    // The exact name wins although "BA.wav" stands earlier in the list. The row after it asks for
    // the other one.
    QTest::newRow("exact") << both << "ba" << "ba.wav";
    QTest::newRow("exact upper") << both << "BA" << "BA.wav";
    // "Ba" matches neither name exactly, so case is ignored and the first match in the list is
    // taken.
    QTest::newRow("first in list order") << both << "Ba" << "BA.wav";
    QTest::newRow("extension in capitals") << QStringList{"ma.WAV"} << "ma" << "ma.WAV";
    // Ignoring case has to work for letters outside ASCII too: "ŹLE" must find "źle.wav".
    QTest::newRow("polish letters") << QStringList{QStringLiteral("źle.wav")} << QStringLiteral("ŹLE")
                                    << QStringLiteral("źle.wav");
    QTest::newRow("all nine letters")
        << QStringList{QStringLiteral("ąćęłńśóżź.wav")} << QStringLiteral("ĄĆĘŁŃŚÓŻŹ")
        << QStringLiteral("ąćęłńśóżź.wav");
    QTest::newRow("not listed") << QStringList{"ba.wav"} << "be" << "";
    // An empty syllable, as on an empty tile, must give an empty path and not the folder or some
    // file in it.
    QTest::newRow("empty syllable, no listing") << QStringList{"ba.wav"} << "" << "";
}

void TestPresentation::findRecording()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, syllable);
    QFETCH(QString, found);
    QTemporaryDir dir;
    testsupport::writeRecordings(dir.path(), entries);
    const QString base = dir.path() + QLatin1Char('/');
    const QString expected = found.isEmpty() ? QString() : base + found;
    // The leading :: picks the free function; this member function has the same name and would
    // hide it.
    QCOMPARE(::findRecording(base, syllable, entries), expected);
}

void TestPresentation::findRecordingSkipsWhatIsNoFile()
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    // A named pipe has a name like a recording, but opening one to read would block until
    // something writes to it, so the lookup has to go by the kind of entry and not by the name.
    QVERIFY(mkfifo(QFile::encodeName(base + QStringLiteral("fi.wav")).constData(), 0600) == 0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ka.wav")));
    testsupport::writeRecordings(dir.path(), {QStringLiteral("ba.wav")});
    QVERIFY(QFile::link(base + QStringLiteral("ba.wav"), base + QStringLiteral("li.wav")));
    // The list is given by hand and includes "go.wav", which was never created, so it is as out of
    // date as a listing made before a file was deleted.
    const QStringList entries = {"ba.wav", "fi.wav", "ka.wav", "li.wav", "go.wav"};
    QCOMPARE(::findRecording(base, "fi", entries), QString());
    QCOMPARE(::findRecording(base, "ka", entries), QString());
    // Listed, but removed since.
    QCOMPARE(::findRecording(base, "go", entries), QString());
    // A link to a recording counts.
    QCOMPARE(::findRecording(base, "li", entries), base + QStringLiteral("li.wav"));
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
