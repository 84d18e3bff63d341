#pragma once
// Scanning the board for a child who presses one or two switches (big
// buttons that send a key) instead of pointing at a tile.
//
// The highlight goes over the rows first (row 1, 2, 3), then over the tiles
// of the chosen row; a choice on a tile presents it. Empty tiles and rows are
// passed over. With one switch the highlight moves by itself every interval
// (the first position of each pass stays half as long again, to give the
// child time after a press) and a press chooses; after three passes over the
// rows with no press the scan rests until the next press, which starts it
// again at row 1. A pass over a row's tiles with no press goes back to the
// rows: a wrongly chosen row costs one pass. With two switches one of them
// moves the highlight a step and the other chooses; nothing moves by itself,
// and a step past the last tile of a row goes back to the rows.
//
// While a presentation is locked every press is ignored; once the lock is
// over a press asks to return to the board, where the scan starts again at
// row 1. A press within 300 ms of the last one acted upon is ignored (a
// child's double hit); the clock is the process's monotonic clock unless a
// test gives its own.
//
// Nothing here knows the windows: the board tells the scan which tiles hold
// a syllable and where the presentation stands, and follows its signals.
// Tiles are numbered 0 to 8, row by row (0 is P1).

#include <QList>
#include <QObject>
#include <array>
#include <functional>

class QTimer;

namespace scan {

enum class Mode { Off, OneSwitch, TwoSwitches };

// The scan interval's range and default, in milliseconds.
constexpr int MinIntervalMs = 500;
constexpr int MaxIntervalMs = 5000;
constexpr int DefaultIntervalMs = 1500;
// A press within this time of the last press acted upon is ignored.
constexpr int DoubleHitMs = 300;
// Passes over the rows with no press before the one-switch scan rests.
constexpr int RestAfterRounds = 3;

// Milliseconds from any fixed point, never going back.
using Clock = std::function<qint64()>;
Clock monotonicClock();

class SwitchScan : public QObject {
    Q_OBJECT

public:
    // The switch that reported. With one switch both choose (switch
    // interfaces send either Space or Enter); with two, Move steps.
    enum class Switch { Move, Choose };
    // Off: not scanning (no switch mode, or nothing to scan). Rows and
    // Tiles: the highlight is on a row or on one tile of the chosen row.
    // Resting: the one-switch scan has stopped until the next press.
    // Locked: a presentation's lock, presses ignored. Returning: the lock is
    // over and the next press returns to the board.
    enum class State { Off, Rows, Tiles, Resting, Locked, Returning };

    explicit SwitchScan(QObject *parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    // Clamped to the range above; takes effect at the next step.
    void setIntervalMs(int ms);
    int intervalMs() const { return intervalMs_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Which tiles hold a syllable. A scan in progress starts again at row 1.
    void setFilled(const std::array<bool, 9> &filled);

    // The board is on the screen and waits for a choice: the scan starts at
    // row 1 (nothing when the mode is Off or no tile holds a syllable).
    void start();
    // The board is not taking choices (a presentation is locked, a dialog is
    // open, a summary shows): presses are ignored and the highlight goes.
    void lock();
    // The presentation's lock is over: the next press asks to return.
    void awaitReturn();
    // Scanning stops altogether (the mode is switched off, the window goes).
    void stop();

    // A press of a switch. Returns whether it was acted upon. `pressedAtMs`,
    // when not 0, is the moment the switch was pressed by the window
    // system's clock (a key event's own time): two presses that both carry
    // one are a double hit by it, however late a busy program handles them;
    // otherwise by the moments they are handled.
    bool press(Switch which, qint64 pressedAtMs = 0);

    // The step timer (single shot, interval set at each step) and its
    // handler: the one-switch scan's next position.
    QTimer *TimerSkan;
    void TimerSkanTimer();

    State state() const { return state_; }
    // The highlighted row (0 to 2) while the rows are scanned or a row's
    // tiles are, else -1.
    int row() const { return state_ == State::Rows || state_ == State::Tiles ? row_ : -1; }
    // The highlighted tile while a row's tiles are scanned, else -1.
    int tile() const { return state_ == State::Tiles ? tile_ : -1; }
    // The highlighted tiles: a row's filled tiles, one tile, or none.
    QList<int> highlighted() const;
    // Passes over the rows since the last press.
    int idleRounds() const { return idleRounds_; }

signals:
    // The highlight moved, appeared or went.
    void highlightChanged();
    // A choice on tile `tile` (0 to 8): present it.
    void tileChosen(int tile);
    // A press after the lock: back to the board.
    void returnChosen();

private:
    bool filled(int tile) const { return filled_[std::size_t(tile)]; }
    bool rowFilled(int row) const;
    // The next filled row after `row`, or -1 when `row` was the last one;
    // -1 as `row` gives the first.
    int nextRow(int row) const;
    // The same for the tiles of the highlighted row.
    int nextTile(int tile) const;
    void showRows();
    void showTiles();
    void step();
    // Runs the timer for the next position when the scan moves by itself.
    void arm(bool firstOfPass);
    void setState(State state);

    Mode mode_ = Mode::Off;
    State state_ = State::Off;
    int intervalMs_ = DefaultIntervalMs;
    std::array<bool, 9> filled_{};
    int row_ = -1;
    int tile_ = -1;
    int idleRounds_ = 0;
    Clock clock_;
    qint64 lastPress_ = 0;
    qint64 lastPressedAt_ = 0; // the window system's time of it, or 0
    bool pressedBefore_ = false;
};

} // namespace scan
