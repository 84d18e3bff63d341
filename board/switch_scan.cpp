/*
 * Moves a highlight over rows and then tiles, and turns switch presses into signals. state_
 * decides what a press or a timer shot does; row_ and tile_ have a meaning only while rows or
 * tiles are scanned. start() leads through showRows() to the first filled row, press() goes on to
 * the tiles and then to tileChosen, and the board answers with lock(), awaitReturn() and start()
 * again. With one switch step() is driven by the timer, with two by the Move switch.
 */
#include "board/switch_scan.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace scan {

Clock monotonicClock()
{
    return [] {
        // The timer is shared by the whole process and starts at the first reading, so all clocks
        // made here count from the same moment.
        static const QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return started.elapsed();
    };
}

SwitchScan::SwitchScan(QObject *parent)
    : QObject(parent), TimerSkan(new QTimer(this)), clock_(monotonicClock())
{
    // Single shot, because arm() sets the time for each position separately.
    TimerSkan->setSingleShot(true);
    connect(TimerSkan, &QTimer::timeout, this, &SwitchScan::TimerSkanTimer);
}

void SwitchScan::setMode(Mode mode)
{
    if (mode == mode_)
        return;
    // Turning a mode on while the state is Off does not begin a scan; that takes a call of
    // start().
    mode_ = mode;
    if (mode_ == Mode::Off) {
        stop();
        return;
    }
    // A scan in progress goes on in the new way, from row 1.
    if (state_ == State::Rows || state_ == State::Tiles || state_ == State::Resting)
        start();
}

void SwitchScan::setIntervalMs(int ms)
{
    intervalMs_ = std::clamp(ms, MinIntervalMs, MaxIntervalMs);
}

void SwitchScan::setFilled(const std::array<bool, 9> &filled)
{
    filled_ = filled;
    // The highlighted row or tile may be empty now, so the scan restarts. In the other states the
    // new tiles count from the next start().
    if (state_ == State::Rows || state_ == State::Tiles || state_ == State::Resting)
        start();
}

bool SwitchScan::rowFilled(int row) const
{
    return filled(3 * row) || filled(3 * row + 1) || filled(3 * row + 2);
}

int SwitchScan::nextRow(int row) const
{
    for (int r = row + 1; r < 3; ++r)
        if (rowFilled(r))
            return r;
    return -1;
}

int SwitchScan::nextTile(int tile) const
{
    const int end = 3 * row_ + 3;
    // The search is kept within the row: for row 1 it covers tiles 3 to 5, so -1 gives 3 at the
    // earliest and 5 gives -1.
    for (int t = std::max(tile + 1, 3 * row_); t < end; ++t)
        if (filled(t))
            return t;
    return -1;
}

QList<int> SwitchScan::highlighted() const
{
    switch (state_) {
    case State::Rows:
        return {3 * row_, 3 * row_ + 1, 3 * row_ + 2};
    case State::Tiles:
        return {tile_};
    default:
        return {};
    }
}

void SwitchScan::setState(State state)
{
    // The highlight is compared before and after the change, so moving between two states without
    // one, such as Locked to Returning, sends no signal.
    const bool wasShown = !highlighted().isEmpty();
    state_ = state;
    if (wasShown || !highlighted().isEmpty())
        emit highlightChanged();
}

void SwitchScan::arm(bool firstOfPass)
{
    if (mode_ != Mode::OneSwitch) {
        TimerSkan->stop();
        return;
    }
    // With an interval of 1500 ms the first position gets 2250 ms.
    TimerSkan->start(firstOfPass ? intervalMs_ * 3 / 2 : intervalMs_);
}

void SwitchScan::showRows()
{
    row_ = nextRow(-1);
    tile_ = -1;
    if (row_ < 0) {
        TimerSkan->stop();
        setState(State::Off);
        return;
    }
    setState(State::Rows);
    arm(true);
}

void SwitchScan::showTiles()
{
    // The row was picked by nextRow(), so it has a filled tile and this is not -1.
    tile_ = nextTile(-1);
    setState(State::Tiles);
    arm(true);
}

void SwitchScan::start()
{
    idleRounds_ = 0;
    if (mode_ == Mode::Off) {
        stop();
        return;
    }
    // Always announced: the row may be the same but the state is new.
    state_ = State::Off;
    showRows();
}

void SwitchScan::lock()
{
    TimerSkan->stop();
    if (mode_ != Mode::Off)
        setState(State::Locked);
}

void SwitchScan::awaitReturn()
{
    TimerSkan->stop();
    if (mode_ != Mode::Off)
        setState(State::Returning);
}

void SwitchScan::stop()
{
    TimerSkan->stop();
    setState(State::Off);
}

void SwitchScan::step()
{
    if (state_ == State::Rows) {
        const int next = nextRow(row_);
        if (next >= 0) {
            row_ = next;
            emit highlightChanged();
            arm(false);
            return;
        }
        // A pass over the rows is over.
        if (mode_ == Mode::OneSwitch && ++idleRounds_ >= RestAfterRounds) {
            // The count reaches RestAfterRounds at the end of the third pass with no press; the
            // first two ends go round again.
            TimerSkan->stop();
            setState(State::Resting);
            return;
        }
        row_ = nextRow(-1);
        emit highlightChanged();
        arm(false);
    } else if (state_ == State::Tiles) {
        // Passes over tiles do not add to idleRounds_, which counts passes over rows only.
        const int next = nextTile(tile_);
        if (next >= 0) {
            tile_ = next;
            emit highlightChanged();
            arm(false);
            return;
        }
        // Past the row's last tile: back to the rows.
        showRows();
    }
}

void SwitchScan::TimerSkanTimer()
{
    // The handler can also be called directly, and then the shot still pending must not move the
    // highlight again.
    TimerSkan->stop();
    if (mode_ == Mode::OneSwitch)
        step();
}

bool SwitchScan::press(Switch which, qint64 pressedAtMs)
{
    if (mode_ == Mode::Off || state_ == State::Off || state_ == State::Locked)
        return false;
    const qint64 now = clock_();
    // The window system's times when both presses have one and they run
    // forwards (its clock may wrap); else the moments of handling.
    const bool byEvent = pressedAtMs != 0 && lastPressedAt_ != 0 && pressedAtMs >= lastPressedAt_;
    // Two events stamped 1000 and 1400 are 400 ms apart and both count, even if a busy program
    // handles them 50 ms apart.
    const qint64 gap = byEvent ? pressedAtMs - lastPressedAt_ : now - lastPress_;
    // An ignored press leaves the stored times alone: of presses at 0, 200 and 350 ms the second
    // is dropped and the third counts. Without pressedBefore_ a first press soon after the clock's
    // start would look like a double hit.
    if (pressedBefore_ && gap < DoubleHitMs)
        return false;
    pressedBefore_ = true;
    lastPress_ = now;
    lastPressedAt_ = pressedAtMs;
    idleRounds_ = 0;

    const bool moves = mode_ == Mode::TwoSwitches && which == Switch::Move;
    switch (state_) {
    case State::Resting:
        start();
        break;
    case State::Returning:
        // The board comes back and starts the scan again.
        setState(State::Locked);
        // The state is set before the signal, so a start() called by the handler is not
        // overwritten.
        emit returnChosen();
        break;
    case State::Rows:
        if (moves)
            step();
        else
            showTiles();
        break;
    case State::Tiles:
        if (moves) {
            step();
        } else {
            // The number is copied and the signal sent last, as handlers may restart the scan and
            // change tile_.
            const int chosen = tile_;
            TimerSkan->stop();
            setState(State::Locked);
            emit tileChosen(chosen);
        }
        break;
    case State::Off:
    case State::Locked:
        break;
    }
    return true;
}

} // namespace scan
