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
        // The device opens within the delay, which has begun already.
        platform::soundOutput().hold();
    } else {
        PlayNow();
    }
}

void TSoundPlayer::PlayNow()
{
    try {
        TempCopy = platform::tempCopyPath();
        // Copying and decoding go on on a worker thread; the output sounds
        // the alert itself when they fail.
        platform::soundOutput().playRecording(FileName, TempCopy);
    } catch (...) {
        platform::soundOutput().alert();
    }
    FOperacje->TimerOpozniacz->stop();
}

void TSoundPlayer::Release()
{
    platform::soundOutput().release();
}

void TFOperacje::TimerOpozniaczTimer()
{
    Shared.Player->PlayNow();
}
