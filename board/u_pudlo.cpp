#include "board/u_pudlo.h"

#include "app/shared_state.h"
#include "app/u_operacje.h"
#include "platform/sound.h"
#include "platform/tempcopy.h"

#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;


// Starts copying and playing `player`'s recording, heard at `due` (the
// epoch for at once), and stops the sound delay.
void playAt(TSoundPlayer &player, std::optional<Clock::time_point> due)
{
    try {
        player.TempCopy = platform::tempCopyPath();
        // Copying and decoding go on on a worker thread; the output sounds
        // the alert itself when they fail.
        if (due)
            platform::soundOutput().playRecordingAt(player.FileName, player.TempCopy, *due);
        else
            platform::soundOutput().playRecording(player.FileName, player.TempCopy);
    } catch (...) {
        platform::soundOutput().alert();
    }
    FOperacje->TimerOpozniacz->stop();
}

} // namespace

void TSoundPlayer::Play()
{
    if (Delayed) {
        AfterFrame();
        // QTimer::start would begin the interval again.
        if (!FOperacje->TimerOpozniacz->isActive()) {
            FOperacje->TimerOpozniacz->start();
            Due = Clock::now() + std::chrono::milliseconds(FOperacje->TimerOpozniacz->interval());
        }
        // The device opens within the delay, which has begun already, and
        // the sound is made ready to be heard as the delay ends. Loading the
        // sound system, opening the device and reading the recording keep
        // both processors busy for a while: they wait until the syllable is
        // on the screen, which the delay leaves ample time for.
        waitForFrame(Waiting::Prepare);
    } else {
        PlayNow();
    }
}

void TSoundPlayer::PlayNow()
{
    AfterFrame();
    playAt(*this, std::nullopt);
}

void TSoundPlayer::AfterFrame()
{
    const Waiting work = std::exchange(Pending, Waiting::Nothing);
    FOperacje->TimerFrameWait->stop();
    if (work == Waiting::Prepare) {
        platform::soundOutput().hold();
        try {
            platform::soundOutput().prepareRecording(FileName, platform::tempCopyPath(), Due);
        } catch (...) {
            // The end of the delay asks again, and gives the alert then.
        }
    } else if (work == Waiting::Release) {
        platform::soundOutput().release();
    }
}

void TSoundPlayer::PlayDue()
{
    AfterFrame();
    // The timer's handler called ahead of time (as tests do) plays at once.
    playAt(*this, std::min(Due, Clock::now()));
}

void TSoundPlayer::Release()
{
    AfterFrame();
    waitForFrame(Waiting::Release);
}

void TSoundPlayer::FrameOut()
{
    if (Pending == Waiting::Nothing || std::exchange(frameOut_, true))
        return;
    FOperacje->TimerFrameWait->start(AfterFrameOutMs);
}

void TSoundPlayer::waitForFrame(Waiting work)
{
    Pending = work;
    frameOut_ = false;
    FOperacje->TimerFrameWait->start(NoFrameMs);
}

void TFOperacje::TimerOpozniaczTimer()
{
    Shared.Player->PlayDue();
}

void TFOperacje::TimerFrameWaitTimer()
{
    Shared.Player->AfterFrame();
}
