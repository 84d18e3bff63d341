#include "board/u_pudlo.h"

#include "app/shared_state.h"
#include "app/u_operacje.h"
#include "platform/sound.h"
#include "platform/tempcopy.h"

#include <QTimer>

void TSoundPlayer::Play()
{
    if (Delayed) {
        // QTimer::start would begin the interval again.
        if (!FOperacje->TimerOpozniacz->isActive())
            FOperacje->TimerOpozniacz->start();
    } else {
        PlayNow();
    }
}

void TSoundPlayer::PlayNow()
{
    bool started = false;
    try {
        TempCopy = platform::tempCopyPath();
        if (platform::copyFileReplacing(FileName, TempCopy)) {
            platform::soundOutput().playWavFile(TempCopy);
            started = true;
        }
    } catch (...) {
        started = false;
    }
    if (!started)
        platform::soundOutput().alert();
    FOperacje->TimerOpozniacz->stop();
}

void TFOperacje::TimerOpozniaczTimer()
{
    Shared.Player->PlayNow();
}
