/*
 * Drives the listening step as a cycle: a call timer plays the sought tile's recording, round_
 * judges the press, and the result either hands the press to the window's presentation or dims the
 * tile for a while. BoardBack() starts the next call or shows the summary, whose end begins
 * another round. Tile numbers index the board, SavedCaptions and the round alike, so their order
 * must agree. Steps differ in the press handlers put on the tiles, and settle() undoes passing
 * states before the step or the tiles change.
 */
#include "board/practice_ui.h"

#include "app/shared_state.h"
#include "app/colour.h"
#include "app/u_operacje.h"
#include "board/presentation.h"
#include "board/summary_panel.h"
#include "platform/messages.h"
#include "settings/u_parametry.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QTimer>
#include <algorithm>

namespace {

// The timer is left repeating, as QTimer is by default; it fires once because the timeout handlers
// stop it.
QTimer *makeOneShot(QObject *owner, const char *name, int interval)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setTimerType(Qt::PreciseTimer);
    return t;
}

// With no settings form the voice counts as on.
bool voiceOff()
{
    return FParametry && FParametry->CBNoGlos->isChecked();
}

// A tile that was not the one: a darker face and grey letters.
const QColor DimmedFace(150, 150, 150);
const QColor DimmedLetters(105, 105, 105);

} // namespace

TCwiczenie::TCwiczenie(TFOperacje *window) : QObject(window), w_(window), random_(practice::systemRandom())
{
    TimerPosluchaj = makeOneShot(this, "TimerPosluchaj", practice::CallDelayMs);
    TimerPomylka = makeOneShot(this, "TimerPomylka", practice::WrongPressMs);
    TimerBrawo = makeOneShot(this, "TimerBrawo", practice::SummaryMs);
    connect(TimerPosluchaj, &QTimer::timeout, this, &TCwiczenie::TimerPosluchajTimer);
    connect(TimerPomylka, &QTimer::timeout, this, &TCwiczenie::TimerPomylkaTimer);
    connect(TimerBrawo, &QTimer::timeout, this, &TCwiczenie::TimerBrawoTimer);

    PBrawo = new SummaryPanel(w_->clientArea());
    PBrawo->setObjectName(QStringLiteral("PBrawo"));
    PBrawo->hide();
    PBrawo->setOnPress([this] { PBrawoMouseDown(); });

    const auto tiles = w_->tiles();
    // Keeps the board's own handlers for attachTiles() to put back, so the window must have set
    // them before creating this object.
    for (std::size_t k = 0; k < tiles.size(); ++k)
        boardHandlers_[k] = tiles[k]->onMouseDown();
}

bool TCwiczenie::Choose(practice::Step step)
{
    if (step == step_)
        return true;
    if (step == practice::Step::Wskazywanie && voiceOff()) {
        platform::showMessage(QStringLiteral("Kirela"), practice::needsVoiceMessage(),
                              platform::MessageIcon::Warning);
        // Sent although the step is unchanged, so a listener already showing the refused choice
        // can return to the current one.
        emit stepChanged(step_);
        return false;
    }
    setStep(step);
    return true;
}

void TCwiczenie::setStep(practice::Step step)
{
    // Runs while step_ is still the old one; handlers it puts back are replaced by attachTiles()
    // below.
    settle();
    step_ = step;
    round_.clear();
    w_->Posluchaj->setVisible(step_ == practice::Step::Wskazywanie);
    attachTiles();
    if (step_ == practice::Step::Wskazywanie) {
        beginRound();
        TimerPosluchaj->start();
    }
    emit stepChanged(step_);
}

void TCwiczenie::settle()
{
    TimerPosluchaj->stop();
    // An active TimerPomylka means the tiles have no handlers, so they are given back along with
    // the colours.
    if (TimerPomylka->isActive()) {
        TimerPomylka->stop();
        undimTile();
        attachTiles();
    }
    if (!PBrawo->isHidden())
        endSummary();
}

void TCwiczenie::beginRound()
{
    QList<int> items;
    for (int k = 0; k < int(Shared.SavedCaptions.size()); ++k) {
        const QString &syllable = Shared.SavedCaptions[std::size_t(k)];
        // Tiles without a syllable or a recording are left out: if just tiles 0 and 4 qualify, the
        // round holds 0 and 4. If none do, sought() gives -1 and presses are ignored.
        if (!syllable.isEmpty() && !recordingOf(syllable).isEmpty())
            items << k;
    }
    round_.begin(items, random_);
}

void TCwiczenie::playSought()
{
    const int sought = round_.sought();
    if (sought >= 0)
        requestRecording(Shared.SavedCaptions[std::size_t(sought)], false);
}

void TCwiczenie::attachTiles()
{
    const auto tiles = w_->tiles();
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        if (step_ == practice::Step::Wskazywanie)
            tiles[k]->setOnMouseDown([this](QObject *s, Qt::MouseButton b) { TileMouseDown(s, b); });
        else
            tiles[k]->setOnMouseDown(boardHandlers_[k]);
    }
}

void TCwiczenie::detachTiles()
{
    for (CaptionPanel *tile : w_->tiles())
        tile->setOnMouseDown(nullptr);
}

void TCwiczenie::TileMouseDown(QObject *sender, Qt::MouseButton button)
{
    const auto tiles = w_->tiles();
    const auto at = std::find(tiles.begin(), tiles.end(), sender);
    if (at == tiles.end())
        return;
    switch (round_.press(int(at - tiles.begin()))) {
    case practice::Round::Answer::Ignored:
        return;
    case practice::Round::Answer::Found:
        // The round has already moved on, so a call still pending would play the next syllable
        // during the presentation.
        TimerPosluchaj->stop();
        w_->P1MouseDown(sender, button);
        return;
    case practice::Round::Answer::Wrong:
        TimerPosluchaj->stop();
        dimmed_ = *at;
        // The colours are saved before dimming, and the handlers removed afterwards, so a second
        // wrong press cannot save the dimmed colours as the originals.
        dimmedFace_ = dimmed_->face();
        dimmedLetters_ = dimmed_->fontColour();
        dimmed_->setFace(DimmedFace);
        dimmed_->setFontColour(DimmedLetters);
        detachTiles();
        TimerPomylka->start();
        return;
    }
}

void TCwiczenie::undimTile()
{
    if (!dimmed_)
        return;
    dimmed_->setFace(dimmedFace_);
    dimmed_->setFontColour(dimmedLetters_);
    dimmed_ = nullptr;
}

void TCwiczenie::TimerPomylkaTimer()
{
    TimerPomylka->stop();
    undimTile();
    attachTiles();
    // A wrong press does not advance the round, so this repeats the same syllable.
    playSought();
}

void TCwiczenie::PosluchajClick()
{
    // Only on the board, and not while a wrong tile is dimmed: the syllable
    // plays then anyway.
    if (step_ != practice::Step::Wskazywanie || TimerPomylka->isActive() || !PBrawo->isHidden()
        || w_->P1->isHidden())
        return;
    // Drops a pending call, which would otherwise play the syllable a second time.
    TimerPosluchaj->stop();
    playSought();
}

void TCwiczenie::TimerPosluchajTimer()
{
    TimerPosluchaj->stop();
    playSought();
}

void TCwiczenie::BoardBack()
{
    if (step_ != practice::Step::Wskazywanie)
        return;
    // An empty round is not over either: the timer starts, but playSought() then finds nothing to
    // play.
    if (!round_.over()) {
        TimerPosluchaj->start();
        return;
    }
    // The round is over: its summary, in the presented syllable's letters.
    PBrawo->setLines(practice::summaryTitle(), practice::summaryCount(round_.firstTime(), round_.size()));
    PBrawo->setFont(w_->PFull->font());
    QPalette p = PBrawo->palette();
    p.setColor(QPalette::Window, w_->PFull->face());
    p.setColor(QPalette::WindowText, colourFromBgr(w_->SyllableColour));
    PBrawo->setPalette(p);
    PBrawo->setGeometry(w_->clientArea()->rect());
    // Hiding the tiles and locking the menu are undone together in endSummary().
    w_->HideTiles();
    w_->LockMenu();
    PBrawo->show();
    PBrawo->raise();
    QAccessibleEvent shown(PBrawo, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    TimerBrawo->start();
}

void TCwiczenie::endSummary()
{
    TimerBrawo->stop();
    PBrawo->hide();
    w_->ShowTiles();
    w_->UnlockMenu();
}

void TCwiczenie::PBrawoMouseDown()
{
    // A press takes the timer's path, so both ways of ending the summary start the next round
    // alike.
    TimerBrawoTimer();
}

void TCwiczenie::TimerBrawoTimer()
{
    if (PBrawo->isHidden())
        return;
    endSummary();
    // The round is not cleared first, so the new order can avoid starting with the tile that ended
    // the last one.
    beginRound();
    TimerPosluchaj->start();
}

void TCwiczenie::DialogClosed()
{
    if (step_ != practice::Step::Wskazywanie)
        return;
    // The voice may have been switched off while the dialog was open, and this step cannot work
    // without it.
    if (voiceOff()) {
        setStep(practice::Step::Powtarzanie);
        return;
    }
    TimerPosluchaj->start();
}

void TCwiczenie::TilesLoaded()
{
    if (step_ != practice::Step::Wskazywanie)
        return;
    settle();
    // Tile numbers now stand for other syllables, so the old last tile must not affect the new
    // order. No call is started here.
    round_.clear();
    beginRound();
}
