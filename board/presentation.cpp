// The presentation cycle: a press on a tile shows its syllable over the whole
// window and locks the panel; the lock's end lets a press return to the board;
// the replay button plays the recording again under a shorter lock.

#include "app/sets_menu.h"
#include "app/shared_state.h"
#include "app/colour.h"
#include "app/menu_items.h"
#include "app/u_operacje.h"
#include "board/practice_ui.h"
#include "board/presentation.h"
#include "board/recording.h"
#include "board/u_pudlo.h"
#include "folder/scan.h"
#include "platform/pointer.h"
#include "settings/u_parametry.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

// Handlers pass control to one another through timers. P1MouseDown swaps the tiles for the panel
// PFull and starts Timer1; when Timer1Timer has given the panel its mouse handler back,
// PFullMouseDown restores the board, or BReplayClick locks the panel again until
// TimerBReplayTimer. The handler waits in Shared.SavedMouseDown during each lock. Sound goes by
// syllable: the name is looked up in the folder's list and the path handed to Shared.Player.
QString recordingOf(const QString &syllable)
{
    return findRecording(Shared.SyllableDir, syllable, *FParametry->FileListBox1->recordings());
}

void requestRecording(const QString &syllable, bool delayed)
{
    // Tested first, so that with the voice off the folder's list is not searched.
    if (FParametry->CBNoGlos->isChecked())
        return;
    const QString path = recordingOf(syllable);
    if (path.isEmpty())
        return;
    // Play reads both fields, so they are set before it. A delayed request starts the sound delay;
    // a direct one plays at once and stops a delay still running.
    Shared.Player->FileName = path;
    Shared.Player->Delayed = delayed;
    Shared.Player->Play();
}

namespace {

// Needs a restore between two calls: a second call in a row would save the null handler, and the
// panel would no longer answer presses.
void detachPanelHandler(CaptionPanel *panel)
{
    Shared.SavedMouseDown = panel->onMouseDown();
    panel->setOnMouseDown(nullptr);
}

} // namespace

void TFOperacje::P1MouseDown(QObject *sender, Qt::MouseButton)
{
    auto *tile = qobject_cast<CaptionPanel *>(sender);
    if (!tile)
        return;
    // Kept for BReplayClick, which gets no sender to take the syllable from.
    Shared.PresentedTile = tile;
    HideTiles();
    platform::showCursor(false);
    detachPanelHandler(PFull);
    Timer1->start();
    PFull->setAlignedToClient(true);
    PFull->show();
    PFull->setCaption(tile->caption());
    PFull->setFontColour(colourFromBgr(SyllableColour));
    Shared.PresentUpper = Shared.TilesUpper;
    LockMenu();
    // "Czytanie": the child reads first; the replay button gives the voice.
    if (!Cwiczenie->readsFirst())
        requestRecording(tile->caption(), true);
}

void TFOperacje::Timer1Timer()
{
    platform::showCursor(true);
    // An exercise that reads first played nothing on the press, so the button appears there
    // whatever the setting.
    BReplay->setVisible(FParametry->CBReplay->isChecked() || Cwiczenie->readsFirst());
    PFull->setOnMouseDown(Shared.SavedMouseDown);
    Timer1->stop();
}

void TFOperacje::PFullMouseDown(QObject *, Qt::MouseButton)
{
    BReplay->hide();
    PFull->hide();
    PFull->setAlignedToClient(false);
    ShowTiles();
    UnlockMenu();
    // Asked once the tiles are shown: the player puts the work off until shortly after a frame, or
    // 100 ms at most.
    Shared.Player->Release();
    Cwiczenie->BoardBack();
}

void TFOperacje::BReplayClick()
{
    if (Shared.PresentedTile)
        requestRecording(Shared.PresentedTile->caption(), false);
    PFull->setFocus();
    // The panel now has the focus, so its keys are passed on to the form's handler.
    PFull->setOnKeyPress([this](QObject *, QChar key) { FormKeyPress(this, key); });
    platform::showCursor(false);
    detachPanelHandler(PFull);
    BReplay->hide();
    TimerBReplay->start();
}

void TFOperacje::TimerBReplayTimer()
{
    platform::showCursor(true);
    PFull->setOnMouseDown(Shared.SavedMouseDown);
    BReplay->show();
    TimerBReplay->stop();
}

void TFOperacje::HideTiles()
{
    for (CaptionPanel *tile : tiles())
        tile->hide();
}

void TFOperacje::ShowTiles()
{
    for (CaptionPanel *tile : tiles())
        tile->show();
}

namespace {

// The items a presentation greys, all at once.
void enableLockedItems(TFOperacje *w, bool enabled)
{
    setMenuItemsEnabled(w->menuBar(),
        {w->Parametry, w->OProgramie, w->Zestawy->menuAction(), w->MenuCwiczenie->menuAction(),
         w->Posluchaj},
        enabled);
}

} // namespace

// The menu lock outlasts both timers and ends when PFullMouseDown brings the board back.
void TFOperacje::LockMenu()
{
    enableLockedItems(this, false);
}

void TFOperacje::UnlockMenu()
{
    enableLockedItems(this, true);
}
