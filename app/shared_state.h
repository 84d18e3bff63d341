#pragma once
// Run-time state that the board, the folder scan and the settings dialog
// share. It lives for the whole run and starts empty; nothing of it is stored.

#include "app/caption_panel.h"
#include "board/adjustments.h"

#include <QString>
#include <array>
#include <memory>

class TSoundPlayer;

struct SharedState {
    SharedState();
    ~SharedState();

    // The syllable folder with a trailing delimiter; a recording's path is
    // SyllableDir + syllable + ".wav".
    QString SyllableDir;
    // The captions as loaded; number k (index k-1) belongs to tile Pk.
    std::array<QString, 9> SavedCaptions;
    // 0 = the syllables are shown as written, 1 = in upper case.
    int TilesUpper = 0;
    int PresentUpper = 0;
    // The tile whose syllable is presented.
    CaptionPanel *PresentedTile = nullptr;
    // The presentation panel's mouse-down handler while it is detached.
    CaptionPanel::MouseDownHandler SavedMouseDown;
    // The board fitted to the child: from the command line, changed in
    // "Dostosowanie…".
    BoardAdjustments Adjust;
    // The one sound player, made by the main window's FormCreate.
    std::unique_ptr<TSoundPlayer> Player;

    // Back to the start values (used when the windows are made again).
    void reset();
};

extern SharedState Shared;
