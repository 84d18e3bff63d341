/*
 * Plays the text steps of the board's tests on the main window and checks the state they leave.
 * `run` splits a step at its spaces: the first word picks the branch, the later ones are its
 * arguments. Mouse, key and touch steps go through QTest to the window, while others trigger menu
 * actions, set fields of the settings dialog or call the board's timer handlers directly, without
 * waiting for an interval. The windows behind FOperacje and FParametry must exist before a step
 * runs. Between steps a BoardSteps changes only `fingers_`, which "touch" and "second" fill and
 * "lift" empties.
 */
#include "support/board_steps.h"

#include "app/board_input.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "board/caption_panel.h"
#include "board/summary_panel.h"
#include "settings/u_parametry.h"
#include "support/fixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace testsupport {

namespace {

// The touch screen the tables' fingers are on.
QPointingDevice *touchScreen()
{
    // Created on first use and kept, so that the press and the later release come from the same
    // device.
    static QPointingDevice *const screen = QTest::createTouchDevice();
    return screen;
}

} // namespace

QString BoardSteps::stepTitle(const QString &name)
{
    if (name.size() != 1)
        return name;
    // The first title that starts with the letter wins, so the letters work as names only while
    // the titles begin differently.
    for (const auto &s : FOperacje->board()->steps()) {
        if (s->title().startsWith(name))
            return s->title();
    }
    return name;
}

QString BoardSteps::stepLetter()
{
    return FOperacje->board()->step()->title().left(1);
}

void BoardSteps::run(const QString &step)
{
    // Empty parts are kept, so `w[0]` exists even for an empty step; `w[1]` needs the step to have
    // its argument.
    const QStringList w = step.split(QLatin1Char(' '));
    const QString &what = w[0];
    Board *b = FOperacje->board();
    // `value` gives an empty string for a missing word, so "tile 2" and "tile 2 left" both press
    // the left button.
    const auto button = [&](int at) {
        const QString name = w.value(at);
        return name == QLatin1String("right")    ? Qt::RightButton
            : name == QLatin1String("middle") ? Qt::MiddleButton
                                               : Qt::LeftButton;
    };
    if (what == QLatin1String("tile")) {
        // Tiles count from 1 in the steps and from 0 in the array: "tile 2" is `tiles()[1]`.
        const QPoint at = centreOf(FOperacje->tiles()[w[1].toInt() - 1]);
        if (w.value(2) == QLatin1String("double"))
            QTest::mouseDClick(FOperacje->windowHandle(), Qt::LeftButton, {}, at);
        else
            pressAt(at, button(2));
    } else if (what == QLatin1String("full")) {
        pressAt(centreOf(FOperacje->PFull), button(1));
    } else if (what == QLatin1String("summary")) {
        pressAt(centreOf(b->PBrawo), button(1));
    } else if (what == QLatin1String("replay")) {
        QTest::mouseClick(FOperacje->BReplay, Qt::LeftButton);
    } else if (what == QLatin1String("space")) {
        QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Space);
    } else if (what == QLatin1String("enter")) {
        QTest::keyClick(FOperacje->windowHandle(), Qt::Key_Return);
    } else if (what == QLatin1String("posluchaj")) {
        FOperacje->Posluchaj->trigger();
    } else if (what == QLatin1String("voiceOff")) {
        FParametry->CBNoGlos->setChecked(true);
    } else if (what == QLatin1String("noReplayButton")) {
        FParametry->CBReplay->setChecked(false);
    } else if (what == QLatin1String("step")) {
        QAction *item = FOperacje->stepAction(stepTitle(w[1]));
        // A failed check returns from `run` only, so the item is not used when null, but the
        // caller's own code goes on.
        QVERIFY2(item, qPrintable(step));
        item->trigger();
        QCOMPARE(b->step()->title(), stepTitle(w[1]));
    } else if (what == QLatin1String("folder")) {
        // As the settings dialog's folder field reports a new folder.
        FParametry->DEKatalog->setText(workingFolder_ + QStringLiteral("/Zasoby/") + w[1]);
    } else if (what == QLatin1String("closed")) {
        b->DialogClosed();
    } else if (what == QLatin1String("heard")) {
        QVERIFY(sound_);
        QCOMPARE(sound_->paths.size(), w[1].toInt());
    } else if (what == QLatin1String("key")) {
        const std::pair<const char *, Qt::Key> keys[] = {
            {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},         {"Left", Qt::Key_Left},
            {"Right", Qt::Key_Right}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},
            {"Escape", Qt::Key_Escape}, {"W", Qt::Key_W},       {"Space", Qt::Key_Space}};
        for (const auto &[name, key] : keys) {
            if (w[1] == QLatin1String(name))
                QTest::keyClick(FOperacje->windowHandle(), key);
        }
    } else if (what == QLatin1String("framed")) {
        // The framed tile is the one a screen reader is told has the focus.
        const int framed = w[1].toInt() - 1;
        // "framed 0" gives -1, which equals no `k`: the frame must then be on no tile and all nine
        // tiles must be without the mark and the focus.
        QCOMPARE(BoardInput::of(FOperacje)->frame().tile(), framed);
        for (int k = 0; k < 9; ++k) {
            CaptionPanel *t = FOperacje->tiles()[k];
            QCOMPARE(t->mark() == CaptionPanel::Mark::Focused, k == framed);
            QCOMPARE(bool(QAccessible::queryAccessibleInterface(t)->state().focused), k == framed);
        }
    } else if (what == QLatin1String("presented")) {
        // "-": the tiles, P1's caption in the case they show.
        if (w[1] == QLatin1String("-"))
            QCOMPARE(FOperacje->P1->caption(), QStringLiteral("BA"));
        else
            QCOMPARE(FOperacje->PFull->caption(), w[1]);
    } else if (what == QLatin1String("touch") || what == QLatin1String("second")) {
        // Ids run 0, 1, ... in order of pressing; they stay unique because "lift" removes all
        // fingers together.
        const int id = int(fingers_.size());
        const QPoint at = w[1] == QLatin1String("full") ? centreOf(FOperacje->PFull)
                                                        : centreOf(FOperacje->tiles()[w[2].toInt() - 1]);
        auto touch = QTest::touchEvent(FOperacje->windowHandle(), touchScreen());
        // Fingers already down are listed as unmoved, so the event carries them beside the new
        // one.
        for (auto f = fingers_.cbegin(); f != fingers_.cend(); ++f)
            touch.stationary(f.key());
        touch.press(id, at, FOperacje->windowHandle());
        touch.commit();
        // Stored only after the event is sent; otherwise the loop above would list the new finger
        // as held too.
        fingers_.insert(id, at);
    } else if (what == QLatin1String("lift")) {
        auto touch = QTest::touchEvent(FOperacje->windowHandle(), touchScreen());
        // All fingers go up in one event, each where it was pressed.
        for (auto f = fingers_.cbegin(); f != fingers_.cend(); ++f)
            touch.release(f.key(), f.value(), FOperacje->windowHandle());
        touch.commit();
        fingers_.clear();
        // Runs what the release has queued before the next step looks at the board.
        QCoreApplication::processEvents();
    } else {
        // The timers, ticked only while they run.
        const std::pair<const char *, std::pair<QTimer *, void (Board::*)()>> ticks[] = {
            {"tick1", {b->Timer1, &Board::Timer1Timer}},
            {"tickReplay", {b->TimerBReplay, &Board::TimerBReplayTimer}},
            {"tickDelay", {b->TimerOpozniacz, &Board::TimerOpozniaczTimer}},
            {"tickWrong", {b->TimerPomylka, &Board::TimerPomylkaTimer}},
            {"tickBrawo", {b->TimerBrawo, &Board::TimerBrawoTimer}}};
        for (const auto &[name, timer] : ticks) {
            // A known tick ends the step here even when its timer is stopped and nothing was
            // called.
            if (what == QLatin1String(name)) {
                tick(timer.first, [b, handler = timer.second] { (b->*handler)(); });
                return;
            }
        }
        // The call is heard through the sound delay, as a press's sound.
        if (what == QLatin1String("tickCall")) {
            // Shares its timer with "tickDelay", but calls the handler only while a call is
            // pending.
            if (b->callPending())
                tick(b->TimerOpozniacz, [b] { b->TimerOpozniaczTimer(); });
            return;
        }
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace testsupport
