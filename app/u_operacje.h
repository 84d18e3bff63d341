#pragma once
// The main window: the controls of the board (nine tiles, the presentation
// panel, the replay button), the menu and the caption timer. What the board
// does lives in its `Board` (board/board.h), which the window owns: the
// window hands it the input and greys the menu when it says so.

#include "board/caption_panel.h"

#include <QMainWindow>
#include <array>
#include <memory>

class Board;
class DirectoryEdit;
class QAction;
class QMenu;
class QPushButton;
class TFOprogramie;
class TFParametry;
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
    // "Ćwiczenie" with an item for each step of the board, and "Posłuchaj".
    QMenu *MenuCwiczenie;
    QAction *Posluchaj;
    // The menu "Zestawy", after "Ćwiczenie".
    SetsMenu *Zestawy;
    // "Nagraj własny zestaw…" in "Zestawy": the recorder.
    QAction *NagrajZestaw;
    // Clears the window's caption (keeps firing).
    QTimer *TimerBelka;

    // The board's behaviour.
    Board *board() const { return board_; }
    // The item of "Ćwiczenie" for the step of that title.
    QAction *stepAction(const QString &title) const;

    // P1..P9 in their order.
    std::array<CaptionPanel *, 9> tiles() const;
    // The area below the menu bar that holds the tiles.
    QWidget *clientArea() const;

    // Menu.
    void ParametryClick();
    void OProgramieClick();
    // The about window, made the first time it is asked for: nothing of it
    // is needed before it opens.
    TFOprogramie *AboutWindow();
    // A set chosen in "Zestawy": the settings dialog's folder field takes
    // it as from its own browse button.
    void ZestawyFolderChosen(const QString &folder);
    // The board follows the settings `dialog` hands over, and the checked
    // item of "Zestawy" the folder its field names, now and after every
    // change. Called once the dialog exists.
    void FollowSettings(TFParametry *dialog);
    // Opens the recorder; a set it saves becomes the board's folder.
    void NagrajZestawClick();

    // Layout for the screen, run once when the window is first shown.
    void FormShow();
    void TimerBelkaTimer();

    // The items a presentation greys, all at once, and back.
    void LockMenu();
    void UnlockMenu();

    // Whether FormShow has run.
    bool formShown() const { return formShown_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followFolderField(DirectoryEdit *field);

    std::unique_ptr<Ui::TFOperacje> ui;
    Board *board_ = nullptr;
    bool formShown_ = false;
};

extern TFOperacje *FOperacje;
