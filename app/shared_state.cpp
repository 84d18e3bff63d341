/*
 * Defines the one shared state; reset() also destroys the sound player, so a new one is needed
 * before playing.
 */
#include "app/shared_state.h"

#include "board/u_pudlo.h"

SharedState Shared;

SharedState::SharedState() = default;
SharedState::~SharedState() = default;

void SharedState::reset()
{
    SyllableDir.clear();
    SavedCaptions = {};
    TilesUpper = 0;
    PresentUpper = 0;
    PresentedTile = nullptr;
    SavedMouseDown = nullptr;
    Adjust = BoardAdjustments();
    Player.reset();
}
