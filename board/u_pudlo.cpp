#include "board/u_pudlo.h"

#include "app/shared_state.h"
#include "app/u_operacje.h"

#include <QTimer>

void TSoundPlayer::Play()
{
    if (Delayed)
        FOperacje->TimerOpozniacz->start();
    else
        PlayNow();
}

void TSoundPlayer::PlayNow()
{
    FOperacje->TimerOpozniacz->stop();
}

void TFOperacje::TimerOpozniaczTimer()
{
    Shared.Player->PlayNow();
}
