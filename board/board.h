#pragma once
// The board: the nine tiles, the presentation panel over them, the replay
// button and the summary of a round, with everything they do. The main
// window builds the controls and hands its input here (a tile or the panel
// pressed, the replay button, a key, "Posłuchaj"); the board answers by its
// phase and its step, and announces what the window shows around it (the
// menu locked, the step and the phase changed).
//
// The phase is the board's whole visible state, entered by one function:
//   Tiles       the tiles take presses (the board as the child sees it)
//   Locked      a syllable presented, the pointer hidden, presses ignored
//               until Timer1 ends (2800 ms)
//   Open        the presented syllable takes a press, which returns to the
//               tiles; the replay button shows when asked for
//   ReplayLock  the replay button was pressed: as Locked, for TimerBReplay
//   Dimmed      a tile that was not the one is dimmed; presses ignored
//               until TimerPomylka ends
//   Summary     a round's summary covers the board until TimerBrawo ends
//               or a press
// The menu is locked in every phase but Tiles and Dimmed.

#include "board/adjustments.h"
#include "board/board_settings.h"
#include "board/practice.h"
#include "board/step.h"
#include "board/u_pudlo.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class CaptionPanel;
class QPushButton;
class QTimer;
class QWidget;
class SummaryPanel;

// The main window's controls that the board drives.
struct BoardView {
    std::array<CaptionPanel *, 9> tiles{}; // P1..P9
    CaptionPanel *PFull = nullptr;
    QPushButton *BReplay = nullptr;
    QWidget *clientArea = nullptr;
};

class Board : public QObject {
    Q_OBJECT

public:
    enum class Phase { Tiles, Locked, Open, ReplayLock, Dimmed, Summary };

    Board(const BoardView &view, QObject *parent);
    ~Board() override;

    Phase phase() const { return phase_; }
    static QString phaseName(Phase phase);

    // The steps in the menu's order, and the one in use.
    const std::vector<std::unique_ptr<Step>> &steps() const { return steps_; }
    Step *step() const { return step_; }
    Step *stepNamed(const QString &title) const;
    // The step chosen in the menu. One that refuses shows its reason and
    // the step in use stays; returns whether `step` is in use now.
    bool Choose(Step *step);

    // The settings as the dialog last handed them over. The letter size
    // and the font go to the tiles at once; the rest is read when needed.
    void setSettings(const BoardSettings &settings);
    const BoardSettings &settings() const { return settings_; }

    // How the board is fitted to the child (the command line,
    // "Dostosowanie…").
    void setAdjustments(const BoardAdjustments &adjustments) { adjustments_ = adjustments; }
    const BoardAdjustments &adjustments() const { return adjustments_; }

    // In place of the process's random numbers (tests).
    void setRandomSource(practice::RandomSource random) { random_ = std::move(random); }
    const practice::RandomSource &random() const { return random_; }

    // --- The window's input ---
    // A press on a tile (sender: the tile).
    void P1MouseDown(QObject *sender, Qt::MouseButton button);
    // A press on the presentation panel.
    void PFullMouseDown(QObject *sender, Qt::MouseButton button);
    void BReplayClick();
    // A character typed on the window: SPACE switches the letter case.
    void FormKeyPress(QObject *sender, QChar key);
    // "Posłuchaj" on the menu bar, or Enter.
    void PosluchajClick();
    // A press on the summary.
    void PBrawoMouseDown();
    // The settings dialog or the about window has closed.
    void DialogClosed();

    // --- Timers' handlers ---
    void Timer1Timer();
    void TimerBReplayTimer();
    void TimerOpozniaczTimer();
    void TimerFrameWaitTimer();
    void TimerPomylkaTimer();
    void TimerBrawoTimer();

    // --- Tile captions ---
    // Puts the first nine recordings' syllables on the tiles.
    void WczytajKafelki();
    void UpperCaseTiles();
    void RestoreTileCaptions();
    void HideTiles();
    void ShowTiles();
    // The syllable of tile `k` as loaded (empty for an empty tile).
    QString savedCaption(int k) const { return SavedCaptions[std::size_t(k)]; }
    // Tile `k`'s control, or -1 / nullptr when it is none of them.
    int tileIndex(const QObject *tile) const;
    CaptionPanel *tile(int k) const { return view_.tiles[std::size_t(k)]; }

    // --- What steps ask of the board ---
    // Presents tile `k`'s syllable over the whole window, locked; the
    // recording follows after the sound delay when the step plays it.
    void present(int k);
    // Presents `text` (such as a word built of the tiles) as a tile's
    // syllable is presented: locked, its recording `recording` after the
    // sound delay when the step plays it, and again at the replay button.
    void presentText(const QString &text, const QString &recording);
    // The recording of `syllable` in the folder, or an empty text.
    QString recordingOf(const QString &syllable) const;
    // Hands the recording of `syllable` to the sound player, after the
    // sound delay or at once; nothing when the voice is off or there is
    // none.
    void requestRecording(const QString &syllable, bool delayed);
    // The same for a recording given by its path.
    void playRecording(const QString &path, bool delayed);
    bool voiceOff() const { return settings_.voiceOff; }
    // Dims tile `k` for TimerPomylka's while (the phase Dimmed); then the
    // step's dimEnded(). `repeat`, when given, is heard as the dimming
    // ends, prepared ahead like a delayed sound so that it is on time.
    void dim(int k, const QString &repeat = QString());
    // The call: `recording` is heard the sound delay after this moment, on
    // the board, unless stopped first (a press, another step, a folder).
    // Nothing with the voice off or no recording.
    void startCall(const QString &recording);
    void stopCall();
    bool callPending() const { return callPending_; }
    // The summary of a round over the board, in the presented syllable's
    // letters, until TimerBrawo ends or a press; then the step's
    // summaryEnded().
    void showSummary(const QString &title, const QString &line);
    // Back to the tiles from Dimmed or Summary without telling the step.
    void settle();

    // "Wymieszaj kafelki": when on, every load of the tiles and every new
    // round (newRound()) puts the syllables on the tiles in a new random
    // order; switching it reloads the tiles at once.
    void setMixTiles(bool on);
    bool mixTiles() const { return mixTiles_; }
    // A step begins a round: with the tiles mixed, they are mixed anew.
    void newRound();

    // Timers, by their names.
    QTimer *Timer1, *TimerBReplay, *TimerOpozniacz, *TimerFrameWait;
    QTimer *TimerPomylka, *TimerBrawo;
    SummaryPanel *PBrawo;

    // Run-time state.
    std::array<QString, 9> SavedCaptions; // number k (index k-1) belongs to Pk
    int TilesUpper = 0;                   // 0 = as written, 1 = upper case
    int PresentUpper = 0;
    CaptionPanel *PresentedTile = nullptr;
    std::uint32_t SyllableColour = 0;     // blue-green-red, red low
    std::unique_ptr<TSoundPlayer> Player;

signals:
    // The menu's items are to be greyed (true) or enabled again.
    void menuLocked(bool locked);
    void phaseChanged(Board::Phase phase);
    void stepChanged(Step *step);
    // The tiles hold a folder's syllables now (after the step was told).
    void tilesChanged();
    // A step's round is over: each syllable sought, in the order sought.
    void roundEnded(const QString &step, const QList<practice::SyllableResult> &results);

private:
    void enterPhase(Phase next);
    // Puts the syllables of the tiles in a new random order, shown in upper
    // case or as written.
    void mixSyllables(bool upper);
    void undim();

    BoardView view_;
    Phase phase_ = Phase::Tiles;
    BoardSettings settings_;
    BoardAdjustments adjustments_;
    practice::RandomSource random_;
    std::vector<std::unique_ptr<Step>> steps_;
    Step *step_ = nullptr;
    // Decided as the lock ends, kept through a replay's lock.
    bool replayShown_ = false;
    bool callPending_ = false;
    bool repeatPending_ = false;
    int dimmed_ = -1;
    bool mixTiles_ = false;
    // A text presented without a tile, and its recording.
    QString presentedText_;
    QString presentedRecording_;
    QColor dimmedFace_;
    QColor dimmedLetters_;
};
