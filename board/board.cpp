/*
 * Runs the nine tiles, the presentation over them, the dimming of a tile and the summary as one
 * state machine. Input handlers and timer handlers first check the phase, then usually go through
 * enterPhase(), which alone changes phase_ and with it the visible controls, the pointer, the
 * phase timers and the signals. What a press or the end of a phase leads to is left to the step in
 * use, told after the phase has changed. Sounds go through one shared Player, whose file name,
 * delay and device flag must be set before each start.
 */
#include "board/board.h"

#include "board/caption_panel.h"
#include "board/colour.h"
#include "board/recording.h"
#include "board/summary_panel.h"
#include "board/upper_polish.h"
#include "folder/scan.h"
#include "platform/messages.h"
#include "platform/pointer.h"

#include <QAccessible>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

QTimer *makeTimer(QObject *owner, const char *name, int interval, Qt::TimerType type)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setTimerType(type);
    return t;
}

// Calls a function when the watched widget gets an event of one type: at
// once, or queued. A call queued from a paint runs once the frame that
// holds the paint has been handed to the window system.
class EventHook : public QObject {
public:
    // The call is invoked with the hook itself as context, so one still queued when the hook is
    // destroyed with its parent is dropped.
    EventHook(QObject *parent, QEvent::Type type, Qt::ConnectionType how, std::function<void()> then)
        : QObject(parent), type_(type), how_(how), then_(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == type_)
            QMetaObject::invokeMethod(this, then_, how_);
        // The event is passed on, not consumed, so the watched widget still paints or takes the
        // pointer as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    Qt::ConnectionType how_;
    std::function<void()> then_;
};

void applyFontSize(QWidget *w, int points)
{
    QFont f = w->font();
    if (f.pointSize() == points)
        return;
    f.setPointSize(points);
    w->setFont(f);
}

void applyFontName(QWidget *w, const QString &name)
{
    QFont f = w->font();
    // A font can name the wanted family first and still carry substitutes after it; such a font is
    // set again, with the single family.
    if (f.family() == name && f.families().size() <= 1)
        return;
    f.setFamilies({name});
    w->setFont(f);
}

// A tile that was not the one: a darker face and grey letters.
const QColor DimmedFace(150, 150, 150);
const QColor DimmedLetters(105, 105, 105);

// Dimmed counts as showing the tiles, so going between Tiles and Dimmed neither hides nor shows
// them again.
bool showsTiles(Board::Phase p)
{
    return p == Board::Phase::Tiles || p == Board::Phase::Dimmed;
}

bool showsPanel(Board::Phase p)
{
    return p == Board::Phase::Locked || p == Board::Phase::Open || p == Board::Phase::ReplayLock;
}

bool hidesPointer(Board::Phase p)
{
    return p == Board::Phase::Locked || p == Board::Phase::ReplayLock;
}

bool locksMenu(Board::Phase p)
{
    return showsPanel(p) || p == Board::Phase::Summary;
}

} // namespace

// The index and the phase were checked by P1MouseDown before the step was called; present() checks
// neither, so a step that calls it at another moment must do so itself.
void Step::tilePressed(int k)
{
    board_.present(k);
}

Board::Board(const BoardView &view, QObject *parent)
    : QObject(parent), view_(view), random_(practice::systemRandom())
{
    Timer1 = makeTimer(this, "Timer1", 2800, Qt::PreciseTimer);
    TimerBReplay = makeTimer(this, "TimerBReplay", 2000, Qt::PreciseTimer);
    TimerOpozniacz = makeTimer(this, "TimerOpozniacz", 1000, Qt::PreciseTimer);
    TimerFrameWait = makeTimer(this, "TimerFrameWait", TSoundPlayer::NoFrameMs, Qt::CoarseTimer);
    // The only one of the six that ends by itself. The others repeat until stopped; for the four
    // that belong to a phase, enterPhase() does it on leaving that phase.
    TimerFrameWait->setSingleShot(true);
    TimerPomylka = makeTimer(this, "TimerPomylka", practice::WrongPressMs, Qt::PreciseTimer);
    TimerBrawo = makeTimer(this, "TimerBrawo", practice::SummaryMs, Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Board::Timer1Timer);
    connect(TimerBReplay, &QTimer::timeout, this, &Board::TimerBReplayTimer);
    connect(TimerOpozniacz, &QTimer::timeout, this, &Board::TimerOpozniaczTimer);
    connect(TimerFrameWait, &QTimer::timeout, this, &Board::TimerFrameWaitTimer);
    connect(TimerPomylka, &QTimer::timeout, this, &Board::TimerPomylkaTimer);
    connect(TimerBrawo, &QTimer::timeout, this, &Board::TimerBrawoTimer);
    // The player is handed two of the timers, so they must exist before it.
    Player = std::make_unique<TSoundPlayer>(TimerOpozniacz, TimerFrameWait);

    PBrawo = new SummaryPanel(view_.clientArea);
    PBrawo->setObjectName(QStringLiteral("PBrawo"));
    // Named before its first round: its lines name it once it shows.
    PBrawo->setAccessibleName(QStringLiteral("Podsumowanie rundy"));
    PBrawo->hide();
    PBrawo->setOnPress([this] { PBrawoMouseDown(); });

    // The presentation's or the board's frame is out once its paint has been
    // flushed: a call queued from the paint runs after that.
    const auto frameOut = [this] { Player->FrameOut(); };
    // The pointer over a tile comes before a press on it: the syllable's
    // font is looked up then, once for each font, rather than by the
    // press's paint.
    const auto pointerOver = [this] { view_.PFull->loadFontAhead(); };
    for (CaptionPanel *t : view_.tiles) {
        t->installEventFilter(new EventHook(t, QEvent::Paint, Qt::QueuedConnection, frameOut));
        t->installEventFilter(new EventHook(t, QEvent::Enter, Qt::DirectConnection, pointerOver));
    }
    view_.PFull->installEventFilter(new EventHook(view_.PFull, QEvent::Paint, Qt::QueuedConnection, frameOut));

    // Made last, when the timers, the player and the summary panel a step may reach through the
    // board exist. front() needs at least one step in the list. The first step is put in use here
    // without activate() or stepChanged.
    steps_ = makeSteps(*this);
    step_ = steps_.front().get();
}

Board::~Board() = default;

QString Board::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Tiles:
        return QStringLiteral("board");
    case Phase::Locked:
        return QStringLiteral("locked");
    case Phase::Open:
        return QStringLiteral("open");
    case Phase::ReplayLock:
        return QStringLiteral("replayLock");
    case Phase::Dimmed:
        return QStringLiteral("dimmed");
    case Phase::Summary:
        return QStringLiteral("summary");
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new phase is left out of the switch.
    return QString();
}

Step *Board::stepNamed(const QString &title) const
{
    for (const auto &s : steps_) {
        if (s->title() == title)
            return s.get();
    }
    return nullptr;
}

// Changes steps in a fixed order: the old one is deactivated, the sound device released if need
// be, then the new one activated. Choosing the step in use returns true and does not restart it; a
// null step returns false.
bool Board::Choose(Step *step)
{
    if (!step || step == step_)
        return step != nullptr;
    const QString refusal = step->refusal();
    if (!refusal.isEmpty()) {
        platform::showMessage(QStringLiteral("Kirela"), refusal, platform::MessageIcon::Warning);
        // Nothing changed, but listeners are told the step still in use, so that a menu that
        // already marked the refused one can mark the right one again.
        emit stepChanged(step_);
        return false;
    }
    // Asked before step_ is replaced. The device is released only when the old step kept it and
    // the new one does not; between two steps that keep it, it stays open. The release comes
    // before activate(), so it cannot cut off a sound the new step starts there.
    const bool kept = step_->keepsDevice();
    step_->deactivate();
    step_ = step;
    if (kept && !step_->keepsDevice())
        Player->Release();
    step_->activate();
    emit stepChanged(step_);
    return true;
}

void Board::setSettings(const BoardSettings &settings)
{
    settings_ = settings;
    SyllableColour = settings.colour;
    if (settings.letterPoints > 0) {
        for (CaptionPanel *t : view_.tiles)
            applyFontSize(t, settings.letterPoints);
    }
    if (!settings.fontName.isEmpty()) {
        for (CaptionPanel *t : view_.tiles)
            applyFontName(t, settings.fontName);
        // The panel takes the font's name but not letterPoints, which is the size of the tiles'
        // letters only.
        applyFontName(view_.PFull, settings.fontName);
    }
}

// --- Phases ---

void Board::enterPhase(Phase next)
{
    // phase_ changes before anything else, so whatever is called from here on already sees the new
    // phase. Entering the phase already in use does nothing; in particular it does not restart
    // that phase's timer.
    const Phase prev = std::exchange(phase_, next);
    if (prev == next)
        return;

    if (showsTiles(next) != showsTiles(prev)) {
        if (showsTiles(next))
            ShowTiles();
        else
            HideTiles();
    }
    // Called only when the pointer's state changes: a presentation with one replay hides it at
    // Locked, shows it at Open, hides it at ReplayLock and shows it at Open again.
    if (hidesPointer(next) != hidesPointer(prev))
        platform::showCursor(!hidesPointer(next));

    // Reads replayShown_, so Timer1Timer() must set it before it enters Open.
    view_.BReplay->setVisible(next == Phase::Open && replayShown_);
    if (showsPanel(next) && !showsPanel(prev)) {
        // The panel is fitted to the window before it is shown, so it does not appear at its old
        // size first; while aligned it also follows the window's resizing.
        view_.PFull->setAlignedToClient(true);
        view_.PFull->show();
    } else if (!showsPanel(next) && showsPanel(prev)) {
        view_.PFull->hide();
        view_.PFull->setAlignedToClient(false);
    }
    if (next == Phase::Summary) {
        PBrawo->setGeometry(view_.clientArea->rect());
        PBrawo->show();
        PBrawo->raise();
    } else if (prev == Phase::Summary) {
        PBrawo->hide();
    }

    // Each phase's own timer runs while it lasts.
    const std::pair<QTimer *, Phase> timers[] = {{Timer1, Phase::Locked},
                                                 {TimerBReplay, Phase::ReplayLock},
                                                 {TimerPomylka, Phase::Dimmed},
                                                 {TimerBrawo, Phase::Summary}};
    // From Open to ReplayLock, for example, TimerBReplay starts; back to Open it stops, and Timer1
    // is touched by neither. Stopping matters because these timers repeat, and because a press may
    // end the summary before its timer does.
    for (const auto &[timer, during] : timers) {
        if (next == during)
            timer->start();
        else if (prev == during)
            timer->stop();
    }

    // The signals go out last, when the controls and timers already match the new phase. Tiles to
    // Dimmed sends only phaseChanged, since the menu is open in both.
    if (locksMenu(next) != locksMenu(prev))
        emit menuLocked(locksMenu(next));
    emit phaseChanged(next);
}

// --- Input ---

int Board::tileIndex(const QObject *tile) const
{
    const auto at = std::find(view_.tiles.begin(), view_.tiles.end(), tile);
    return at == view_.tiles.end() ? -1 : int(at - view_.tiles.begin());
}

void Board::P1MouseDown(QObject *sender, Qt::MouseButton)
{
    // The mouse button is not looked at: each one counts as a press. A sender that is no tile
    // gives -1 and is ignored.
    const int k = tileIndex(sender);
    if (k < 0 || phase_ != Phase::Tiles)
        return;
    step_->tilePressed(k);
}

void Board::present(int k)
{
    CaptionPanel *t = tile(k);
    PresentedTile = t;
    // Either PresentedTile or the two presented texts describe what is on the panel, never both;
    // the replay button and SPACE choose their source by that.
    presentedText_.clear();
    presentedRecording_.clear();
    view_.PFull->setCaption(t->caption());
    view_.PFull->setFontColour(colourFromBgr(SyllableColour));
    // The caption was copied in the tiles' present case, so the panel's case starts from theirs;
    // otherwise the first SPACE could switch it the wrong way.
    PresentUpper = TilesUpper;
    enterPhase(Phase::Locked);
    if (step_->playsOnPresent())
        requestRecording(t->caption(), true);
}

void Board::presentText(const QString &text, const QString &recording)
{
    if (phase_ != Phase::Tiles)
        return;
    PresentedTile = nullptr;
    presentedText_ = text;
    presentedRecording_ = recording;
    PresentUpper = TilesUpper;
    view_.PFull->setCaption(PresentUpper ? UpperPolish(text) : text);
    view_.PFull->setFontColour(colourFromBgr(SyllableColour));
    enterPhase(Phase::Locked);
    if (step_->playsOnPresent())
        playRecording(recording, true);
}

void Board::Timer1Timer()
{
    if (phase_ != Phase::Locked)
        return;
    // Fixed once for the whole presentation: a setting changed during a replay does not alter the
    // button until the next one.
    replayShown_ = settings_.replayButton || step_->alwaysReplay();
    enterPhase(Phase::Open);
}

void Board::PFullMouseDown(QObject *, Qt::MouseButton)
{
    if (phase_ != Phase::Open)
        return;
    enterPhase(Phase::Tiles);
    // A step that keeps the device open keeps it through the return.
    if (!step_->keepsDevice())
        Player->Release();
    // Told last, with the phase already Tiles, which dim() and showSummary() require; called
    // earlier, they would do nothing.
    step_->boardBack();
}

void Board::BReplayClick()
{
    if (phase_ != Phase::Open)
        return;
    if (PresentedTile)
        requestRecording(PresentedTile->caption(), false);
    else
        playRecording(presentedRecording_, false);
    // Entering ReplayLock hides the button. The focus is moved first, or Qt would pass it on to
    // some other control when the focused button is hidden.
    view_.PFull->setFocus();
    enterPhase(Phase::ReplayLock);
}

void Board::TimerBReplayTimer()
{
    if (phase_ != Phase::ReplayLock)
        return;
    enterPhase(Phase::Open);
}

// The step sees each character first and may consume it, even a space. Otherwise SPACE switches
// whichever is shown: the tiles in Tiles and Dimmed, the panel in the three presentation phases,
// nothing under the summary.
void Board::FormKeyPress(QObject *, QChar key)
{
    if (step_->keyTyped(key) || key != QLatin1Char(' '))
        return;

    // A control's own visibility, as the phase sets it; the window around
    // it need not be on the screen.
    if (!view_.tiles[0]->isHidden()) {
        TilesUpper = TilesUpper ? 0 : 1;
        if (TilesUpper == 1)
            UpperCaseTiles();
        else
            RestoreTileCaptions();
        step_->caseSwitched();
    }

    CaptionPanel *full = view_.PFull;
    if (!full->isHidden()) {
        PresentUpper = PresentUpper ? 0 : 1;
        if (PresentUpper == 1) {
            full->setCaption(UpperPolish(full->caption()));
        } else {
            // Upper-casing cannot be undone from the text itself, so the caption as written is
            // fetched again, from the tile or from the presented text. With no tile presented the
            // index is -1.
            const int k = tileIndex(PresentedTile);
            if (k >= 0)
                full->setCaption(savedCaption(k));
            else if (!presentedText_.isEmpty())
                full->setCaption(presentedText_);
        }
    }
}

void Board::PosluchajClick()
{
    // Only on the board: not while a tile is dimmed (the syllable plays then
    // anyway), nor over a presentation or the summary.
    if (!step_->listens() || phase_ != Phase::Tiles)
        return;
    step_->listen();
}

void Board::PBrawoMouseDown()
{
    TimerBrawoTimer();
}

void Board::DialogClosed()
{
    step_->dialogClosed();
}

// --- Timers ---

void Board::TimerOpozniaczTimer()
{
    // The wait is over, so from here stopCall() no longer cancels: the flag covers only a call
    // that has not yet come due.
    callPending_ = false;
    Player->PlayDue();
}

void Board::TimerFrameWaitTimer()
{
    Player->AfterFrame();
}

void Board::TimerPomylkaTimer()
{
    if (phase_ != Phase::Dimmed)
        return;
    undim();
    // The prepared repeat is played before the step hears of the end, so that anything the step
    // starts in dimEnded() comes after it. Clearing the flag in the same move keeps a later
    // settle() from cancelling this sound.
    if (std::exchange(repeatPending_, false))
        Player->PlayDue();
    step_->dimEnded();
}

// Serves both the timer and a press on the summary. Whichever comes first leaves the phase, and
// the check stops the other from ending the summary twice.
void Board::TimerBrawoTimer()
{
    if (phase_ != Phase::Summary)
        return;
    enterPhase(Phase::Tiles);
    step_->summaryEnded();
}

// --- Captions ---

void Board::WczytajKafelki()
{
    // Cleared first, so that with fewer than nine recordings, or none, the remaining tiles do not
    // keep syllables of the previous folder.
    for (CaptionPanel *t : view_.tiles)
        t->setCaption(QString());

    if (settings_.recordings) {
        const QStringList items = settings_.recordings->first(qsizetype(view_.tiles.size()));
        for (qsizetype pos = 0; pos < items.size() && pos < qsizetype(view_.tiles.size()); ++pos)
            view_.tiles[std::size_t(pos)]->setCaption(syllableOfEntry(items.at(pos)));
    }

    // Saved before mixing, because mixSyllables() works on the saved captions. They hold the
    // syllables as written and are never upper-cased; RestoreTileCaptions() relies on it.
    for (std::size_t k = 0; k < view_.tiles.size(); ++k)
        SavedCaptions[k] = view_.tiles[k]->caption();
    if (mixTiles_)
        mixSyllables(false);
    step_->tilesLoaded();
    emit tilesChanged();
}

void Board::mixSyllables(bool upper)
{
    // The tiles that carry a syllable swap their syllables among them; the
    // empty ones stay where they are.
    QList<int> carrying;
    for (int k = 0; k < int(SavedCaptions.size()); ++k) {
        if (!SavedCaptions[std::size_t(k)].isEmpty())
            carrying.append(k);
    }
    const QList<int> from = practice::roundOrder(carrying, -1, random_);
    // A copy is needed, as the saved captions are overwritten while being read. With carrying 0,
    // 2, 5 and from 5, 0, 2, tile 0 gets the old syllable of 5, tile 2 that of 0 and tile 5 that
    // of 2.
    const std::array<QString, 9> before = SavedCaptions;
    for (qsizetype i = 0; i < carrying.size(); ++i)
        SavedCaptions[std::size_t(carrying[i])] = before[std::size_t(from[i])];
    for (std::size_t k = 0; k < view_.tiles.size(); ++k)
        view_.tiles[k]->setCaption(upper ? UpperPolish(SavedCaptions[k]) : SavedCaptions[k]);
}

void Board::setMixTiles(bool on)
{
    if (mixTiles_ == on)
        return;
    mixTiles_ = on;
    // Reloading is also what brings back the folder's order when mixing is turned off, since
    // mixing overwrites the saved order.
    WczytajKafelki();
}

void Board::newRound()
{
    if (mixTiles_)
        mixSyllables(TilesUpper == 1);
}

void Board::UpperCaseTiles()
{
    for (CaptionPanel *t : view_.tiles)
        t->setCaption(UpperPolish(t->caption()));
}

void Board::RestoreTileCaptions()
{
    for (std::size_t k = 0; k < view_.tiles.size(); ++k)
        view_.tiles[k]->setCaption(SavedCaptions[k]);
}

void Board::HideTiles()
{
    for (CaptionPanel *t : view_.tiles)
        t->hide();
}

void Board::ShowTiles()
{
    for (CaptionPanel *t : view_.tiles)
        t->show();
}

// --- What steps ask for ---

QString Board::recordingOf(const QString &syllable) const
{
    if (!settings_.recordings)
        return QString();
    return findRecording(settings_.syllableDir, syllable, *settings_.recordings);
}

void Board::requestRecording(const QString &syllable, bool delayed)
{
    if (settings_.voiceOff)
        return;
    playRecording(recordingOf(syllable), delayed);
}

// HoldDevice is set whatever the step, as the replay button may want the device again;
// PFullMouseDown() releases it at the return unless the step keeps it. dim() and startCall() have
// no such return and hold it only for a step that does.
void Board::playRecording(const QString &path, bool delayed)
{
    if (settings_.voiceOff || path.isEmpty())
        return;
    Player->FileName = path;
    Player->Delayed = delayed;
    Player->HoldDevice = true;
    Player->Play();
}

void Board::dim(int k, const QString &repeat)
{
    if (phase_ != Phase::Tiles)
        return;
    dimmed_ = k;
    CaptionPanel *t = tile(k);
    // The tile's own colours are kept for undim(). The phase check above ensures this tile is not
    // already dimmed, when the grey would be saved as its own.
    dimmedFace_ = t->face();
    dimmedLetters_ = t->fontColour();
    t->setFace(DimmedFace);
    t->setFontColour(DimmedLetters);
    enterPhase(Phase::Dimmed);
    if (!settings_.voiceOff && !repeat.isEmpty()) {
        repeatPending_ = true;
        Player->FileName = repeat;
        Player->HoldDevice = step_->keepsDevice();
        // Reckoned right after enterPhase() started TimerPomylka, so the sound's due time and the
        // end of the dimming fall together.
        Player->PlayDueAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(TimerPomylka->interval()));
    }
}

void Board::undim()
{
    if (dimmed_ >= 0) {
        CaptionPanel *t = tile(dimmed_);
        t->setFace(dimmedFace_);
        t->setFontColour(dimmedLetters_);
        dimmed_ = -1;
    }
    enterPhase(Phase::Tiles);
}

void Board::startCall(const QString &recording)
{
    stopCall();
    if (settings_.voiceOff || recording.isEmpty())
        return;
    // Through the sound delay, as a press's recording: heard on time.
    callPending_ = true;
    // This timer also delays a presentation's recording; a wait left over from one is stopped
    // before the new recording takes its place.
    TimerOpozniacz->stop();
    Player->FileName = recording;
    Player->Delayed = true;
    Player->HoldDevice = step_->keepsDevice();
    Player->Play();
}

// Cancels only a call still waiting. Once it has come due, or when the player is busy with another
// sound, this leaves the player alone.
void Board::stopCall()
{
    if (std::exchange(callPending_, false))
        Player->Cancel();
}

void Board::showSummary(const QString &title, const QString &line)
{
    if (phase_ != Phase::Tiles)
        return;
    PBrawo->setLines(title, line);
    PBrawo->setFont(view_.PFull->font());
    QPalette p = PBrawo->palette();
    p.setColor(QPalette::Window, view_.PFull->face());
    p.setColor(QPalette::WindowText, colourFromBgr(SyllableColour));
    PBrawo->setPalette(p);
    enterPhase(Phase::Summary);
    // Sent after the phase is entered, so assistive technology is alerted to a panel that is
    // already shown with its lines.
    QAccessibleEvent shown(PBrawo, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

// Pending sounds are cancelled first, the dimmed tile's repeat included, then the phase ends;
// leaving it stops its timer, so dimEnded() or summaryEnded() does not follow. A presentation in
// progress keeps its phase.
void Board::settle()
{
    stopCall();
    if (std::exchange(repeatPending_, false))
        Player->Cancel();
    if (phase_ == Phase::Dimmed)
        undim();
    else if (phase_ == Phase::Summary)
        enterPhase(Phase::Tiles);
}
