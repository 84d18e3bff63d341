#pragma once
// The main window: the board of nine tiles, the presentation panel over it,
// the menu and the four timers. Its behaviour is spread over the board/
// sources (layout, captions, presentation, sound delay); this header holds
// the whole class.

#include "app/caption_panel.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>

class DirectoryEdit;
class QAction;
class QMenu;
class QPushButton;
class TCwiczenie;
class TFOprogramie;
class QTimer;
class SetsMenu;

namespace Ui {
class TFOperacje;
}

class TFOperacje : public QMainWindow {
    Q_OBJECT

public:
    explicit TFOperacje(QWidget *parent = nullptr);
    ~TFOperacje() override;

    // Controls, by their design names.
    CaptionPanel *P1, *P2, *P3, *P4, *P5, *P6, *P7, *P8, *P9;
    CaptionPanel *PFull;
    QPushButton *BReplay;
    QAction *Parametry, *MenuItem6, *OProgramie;
    // "Ćwiczenie" with its three steps, and "Posłuchaj" of "Wskazywanie".
    QMenu *MenuCwiczenie;
    QAction *Powtarzanie, *Wskazywanie, *Czytanie, *Posluchaj;
    // The menu "Zestawy", after "Ćwiczenie".
    SetsMenu *Zestawy;
    // "Nagraj własny zestaw…" in "Zestawy": the recorder.
    QAction *NagrajZestaw;
    QTimer *TimerBelka, *Timer1, *TimerBReplay, *TimerOpozniacz;
    // Does the sound player's work that waits for a frame, when the frame
    // has not come by then (single shot).
    QTimer *TimerFrameWait;
    // The practice step on the board (a child of the window).
    TCwiczenie *Cwiczenie = nullptr;

    // P1..P9 in their order.
    std::array<CaptionPanel *, 9> tiles() const;
    // The area below the menu bar that holds the tiles.
    QWidget *clientArea() const;

    // Colour of the presented syllable, 24 bits, blue-green-red (red low).
    std::uint32_t SyllableColour = 0;

    // Start-up and menu.
    void FormCreate();
    void ParametryClick();
    void OProgramieClick();
    // The about window, made the first time it is asked for: nothing of it
    // is needed before it opens.
    TFOprogramie *AboutWindow();
    // A set chosen in "Zestawy": the settings dialog's folder field takes
    // it as from its own browse button.
    void ZestawyFolderChosen(const QString &folder);
    // Keeps the checked item of "Zestawy" on the folder that `field` names,
    // now and after every change of it. Called once the dialog exists.
    void FollowFolderField(DirectoryEdit *field);
    // Opens the recorder; a set it saves becomes the board's folder.
    void NagrajZestawClick();

    // Layout for the screen, run once when the window is first shown.
    void FormShow();
    void TimerBelkaTimer();

    // Tile captions and letter case.
    void WczytajKafelki();
    void UpperCaseTiles();
    void RestoreTileCaptions();
    void FormKeyPress(QObject *sender, QChar key);

    // Presentation cycle.
    void P1MouseDown(QObject *sender, Qt::MouseButton button);
    void PFullMouseDown(QObject *sender, Qt::MouseButton button);
    void Timer1Timer();
    void BReplayClick();
    void TimerBReplayTimer();
    void HideTiles();
    void ShowTiles();
    void LockMenu();
    void UnlockMenu();

    // Sound delay.
    void TimerOpozniaczTimer();
    void TimerFrameWaitTimer();

    // Whether FormShow has run.
    bool formShown() const { return formShown_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TFOperacje> ui;
    bool formShown_ = false;
};

extern TFOperacje *FOperacje;
