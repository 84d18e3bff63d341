#include "board/u_pudlo.h"

#include "platform/sound.h"
#include "platform/tempcopy.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

// Starts copying and playing the recording, heard at `due` or at once, and
// stops the sound delay.
void TSoundPlayer::playAt(Clock::time_point due, bool atOnce)
{
    try {
        TempCopy = platform::tempCopyPath();
        // Copying and decoding go on on a worker thread; the output sounds
        // the alert itself when they fail.
        if (atOnce)
            platform::soundOutput().playRecording(FileName, TempCopy);
        else
            platform::soundOutput().playRecordingAt(FileName, TempCopy, due);
    } catch (...) {
        platform::soundOutput().alert();
    }
    delay_->stop();
}

void TSoundPlayer::Play()
{
    if (Delayed) {
        AfterFrame();
        // QTimer::start would begin the interval again.
        if (!delay_->isActive()) {
            holds_ = HoldDevice;
            delay_->start();
            Due = Clock::now() + std::chrono::milliseconds(delay_->interval());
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
    dueWaiting_ = false;
    playAt({}, true);
}

void TSoundPlayer::PlayDueAt(Clock::time_point due)
{
    AfterFrame();
    holds_ = HoldDevice;
    delay_->stop();
    Due = due;
    dueWaiting_ = true;
    waitForFrame(Waiting::Prepare);
}

void TSoundPlayer::AfterFrame()
{
    const Waiting work = std::exchange(Pending, Waiting::Nothing);
    frameWait_->stop();
    if (work == Waiting::Prepare) {
        if (holds_)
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
    dueWaiting_ = false;
    // The timer's handler called ahead of time (as tests do) plays at once.
    playAt(std::min(Due, Clock::now()), false);
}

void TSoundPlayer::Release()
{
    AfterFrame();
    waitForFrame(Waiting::Release);
}

void TSoundPlayer::Cancel()
{
    if (!delay_->isActive() && !dueWaiting_)
        return;
    delay_->stop();
    dueWaiting_ = false;
    if (Pending == Waiting::Prepare) {
        // Nothing was asked of the output yet.
        Pending = Waiting::Nothing;
        frameWait_->stop();
        return;
    }
    platform::soundOutput().cancelPrepared();
}

void TSoundPlayer::FrameOut()
{
    if (Pending == Waiting::Nothing || std::exchange(frameOut_, true))
        return;
    frameWait_->start(AfterFrameOutMs);
}

void TSoundPlayer::waitForFrame(Waiting work)
{
    Pending = work;
    frameOut_ = false;
    frameWait_->start(NoFrameMs);
}
