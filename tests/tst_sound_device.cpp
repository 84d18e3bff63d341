// The sound output on a device of the test's own, which the test pulls from
// by hand at times of its own clock: when a sound's first frame is heard
// against its due time; a device that stops asking for data; closing a
// device that does not answer; and how many sound jobs live however fast
// the requests come. Also the arithmetic of the start itself.

#include "platform/audio_device.h"
#include "platform/pulse_server.h"
#include "platform/sound.h"
#include "platform/sound_job.h"
#include "platform/sound_timing.h"
#include "support/wav.h"
#include "support/fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Rate = 48000;
constexpr int Frames = 512;

// What a device shares with the system that opened it; the test pulls
// through it for as long as the device is not closed.
struct DeviceState {
    std::mutex lock; // the device lock: held while the callback runs
    platform::AudioCallback callback = nullptr;
    void *userdata = nullptr;
    bool closed = false; // under lock
    std::atomic<bool> lost{false}; // the system reports the device gone
};

class FakeSystem;

class FakeDevice : public platform::AudioDevice {
public:
    FakeDevice(FakeSystem &system, std::shared_ptr<DeviceState> state) : system_(system), state_(std::move(state)) {}
    platform::DeviceFormat format() const override
    {
        platform::DeviceFormat f;
        f.rate = Rate;
        f.channels = 2;
        f.format = AUDIO_F32SYS;
        f.frames = Frames;
        return f;
    }
    std::chrono::nanoseconds latency() const override;
    void start() override {}
    bool lost() const override { return state_->lost.load(); }
    void lock() override { state_->lock.lock(); }
    void unlock() override { state_->lock.unlock(); }
    void close() override;

private:
    FakeSystem &system_;
    std::shared_ptr<DeviceState> state_;
};

class FakeSystem : public platform::AudioSystem {
public:
    std::unique_ptr<platform::AudioDevice> open(const platform::DeviceFormat &, platform::AudioCallback callback,
                                                void *userdata) override
    {
        auto state = std::make_shared<DeviceState>();
        state->callback = callback;
        state->userdata = userdata;
        const std::lock_guard g(mutex);
        current = state;
        ++opens;
        return std::make_unique<FakeDevice>(*this, state);
    }
    Clock::time_point now() const override { return Clock::time_point(std::chrono::nanoseconds(nowNs.load())); }
    void threadEnds() override
    {
        if (inCloser)
            ++closersEnded;
    }
    // Waits for every thread that closes a device to be done with the
    // system.
    ~FakeSystem() override
    {
        answer();
        for (int i = 0; i < 1000 && closersEnded.load() < closesBegun.load(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    static thread_local bool inCloser;

    void advance(std::chrono::nanoseconds by) { nowNs += by.count(); }

    // One buffer from the device opened last, at the clock's time; the
    // left channel, or nothing when that device is closed.
    std::vector<float> pull()
    {
        std::shared_ptr<DeviceState> state;
        {
            const std::lock_guard g(mutex);
            state = current;
        }
        if (!state)
            return {};
        std::vector<float> buffer(size_t(Frames) * 2, -1.0f);
        {
            const std::lock_guard g(state->lock);
            if (state->closed)
                return {};
            state->callback(state->userdata, reinterpret_cast<std::uint8_t *>(buffer.data()),
                            int(buffer.size() * sizeof(float)));
        }
        std::vector<float> left;
        for (size_t i = 0; i < buffer.size(); i += 2)
            left.push_back(buffer[i]);
        return left;
    }

    // Closing blocks until answer() while set.
    void hangOnClose(bool on)
    {
        const std::lock_guard g(mutex);
        hang = on;
    }
    void answer()
    {
        {
            const std::lock_guard g(mutex);
            hang = false;
        }
        wake.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::shared_ptr<DeviceState> current; // under mutex
    bool hang = false;                    // under mutex
    int opens = 0;                        // under mutex
    std::atomic<int> closesBegun{0};
    std::atomic<int> closesEnded{0};
    std::atomic<int> closersEnded{0};
    std::atomic<std::int64_t> nowNs{std::int64_t(1000) * 1000 * 1000 * 1000};
    std::chrono::nanoseconds deviceLatency{0};
};

std::chrono::nanoseconds FakeDevice::latency() const
{
    return system_.deviceLatency;
}

thread_local bool FakeSystem::inCloser = false;

void FakeDevice::close()
{
    FakeSystem::inCloser = true;
    ++system_.closesBegun;
    {
        const std::lock_guard g(state_->lock);
        state_->closed = true;
    }
    std::unique_lock lk(system_.mutex);
    system_.wake.wait(lk, [this] { return !system_.hang; });
    ++system_.closesEnded;
}

class CountingOutput : public platform::SdlSoundOutput {
public:
    using SdlSoundOutput::SdlSoundOutput;
    std::atomic<int> alerts{0};
    void alert() override { ++alerts; }
};

int firstSound(const std::vector<float> &left)
{
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != 0.0f)
            return int(i);
    }
    return -1;
}

// Plays `recording` at once; whether its first frames fill the next buffer
// from its beginning.
bool playsAtOnce(CountingOutput &out, FakeSystem &system, const QString &recording, const QString &copy)
{
    out.playRecording(recording, copy);
    if (!QTest::qWaitFor([&out] { return out.soundReady(); }))
        return false;
    return firstSound(system.pull()) == 0;
}

} // namespace

class TestSoundDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void framesBeforeDue_data();
    void framesBeforeDue();
    void latencyPerDriver();
    void pulseServerNamed_data();
    void pulseServerNamed();
    void pulseServerThatIsNotThere();
    void firstFrameHeardAtDueTime_data();
    void firstFrameHeardAtDueTime();
    void preparedRequestGoesOnWhenTheDelayEnds();
    void preparedRequestTakenBackIsNeverHeard();
    void deviceThatStopsPullingIsGivenUp();
    void soundHeardToItsEndBeforeTheDeviceCloses();
    void deviceLostIsGivenUp();
    void closingDoesNotWaitForADeviceThatWillNotAnswer_data();
    void closingDoesNotWaitForADeviceThatWillNotAnswer();
    void liveJobsBoundedAtAnyRequestRate();
    void roomMadeAroundTheSoundThatPlays();

private:
    QTemporaryDir dir_;
    QString recording_;
    QString copy_;
};

void TestSoundDevice::initTestCase()
{
    testsupport::initApp();
    QVERIFY(dir_.isValid());
    // A quarter of a second with no silent sample.
    QList<qint16> samples;
    for (int i = 0; i < Rate / 4; ++i)
        samples << qint16(1000 + i % 2000);
    recording_ = dir_.filePath(QStringLiteral("ba.wav"));
    QFile f(recording_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testsupport::pcm16(1, Rate, samples));
    f.close();
    copy_ = dir_.filePath(QStringLiteral("kopia_ansii.xxx"));
}

void TestSoundDevice::framesBeforeDue_data()
{
    QTest::addColumn<qint64>("dueInUs");
    QTest::addColumn<qint64>("latencyUs");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");

    QTest::newRow("due already") << qint64(-5000) << qint64(0) << 48000 << qint64(0);
    QTest::newRow("due now") << qint64(0) << qint64(0) << 48000 << qint64(0);
    QTest::newRow("latency longer than the wait") << qint64(10000) << qint64(20000) << 48000 << qint64(0);
    QTest::newRow("10 ms at 48 kHz") << qint64(10000) << qint64(0) << 48000 << qint64(480);
    QTest::newRow("10 ms less 4 ms of latency") << qint64(10000) << qint64(4000) << 48000 << qint64(288);
    // 1/48000 s is not a whole number of microseconds: rounded up, never
    // down, so that the frame is never heard early.
    QTest::newRow("a part of a frame") << qint64(1) << qint64(0) << 48000 << qint64(1);
    QTest::newRow("1 s at 44.1 kHz") << qint64(1000000) << qint64(0) << 44100 << qint64(44100);
    QTest::newRow("1 s less 10.67 ms") << qint64(1000000) << qint64(10667) << 48000 << qint64(47488);
}

void TestSoundDevice::framesBeforeDue()
{
    QFETCH(qint64, dueInUs);
    QFETCH(qint64, latencyUs);
    QFETCH(int, rate);
    QFETCH(qint64, frames);
    const Clock::time_point now = Clock::time_point(std::chrono::seconds(100));
    const std::int64_t got = platform::framesBeforeDue(now + std::chrono::microseconds(dueInUs),
                                                       std::chrono::microseconds(latencyUs), now, rate);
    QCOMPARE(got, frames);
    // Heard at the due time or within a frame after it.
    if (got > 0) {
        const double heardUs = double(latencyUs) + double(got) * 1e6 / rate;
        QVERIFY(heardUs >= double(dueInUs));
        QVERIFY(heardUs < double(dueInUs) + 1e6 / rate);
    }
}

void TestSoundDevice::latencyPerDriver()
{
    using platform::PulseServer;
    // PipeWire's own driver counts a measured bound that does not grow with
    // the device's buffer (256 frames at 48 kHz, 5.33 ms, as the output
    // asks); the pulse driver at PulseAudio, or at a server that did not
    // say its name, a measured bound below the buffer, which shrinks with
    // it; at PipeWire's pulse server the buffer and more; a driver that
    // writes at once, or one not known, counts nothing.
    const auto buffer = 5333333ns;
    QVERIFY(platform::outputLatency("pipewire", 256, 48000) > 0ns);
    QCOMPARE(platform::outputLatency("pipewire", 512, 48000), platform::outputLatency("pipewire", 256, 48000));
    const auto pulse = platform::outputLatency("pulseaudio", 256, 48000, PulseServer::PulseAudio);
    QVERIFY(pulse > 0ns);
    QVERIFY(pulse < buffer);
    QCOMPARE(platform::outputLatency("pulseaudio", 512, 48000, PulseServer::PulseAudio) - pulse, buffer);
    QCOMPARE(platform::outputLatency("pulseaudio", 256, 48000, PulseServer::Unknown), pulse);
    QVERIFY(platform::outputLatency("pulseaudio", 256, 48000, PulseServer::PipeWire) > buffer);
    // The buffer counts at PipeWire's pulse server: half of it, half as much.
    QCOMPARE(platform::outputLatency("pulseaudio", 512, 48000, PulseServer::PipeWire)
                 - platform::outputLatency("pulseaudio", 256, 48000, PulseServer::PipeWire),
             buffer);
    // The server matters to the pulse driver alone.
    QCOMPARE(platform::outputLatency("pipewire", 512, 48000, PulseServer::PipeWire),
             platform::outputLatency("pipewire", 512, 48000));
    QCOMPARE(platform::outputLatency("disk", 512, 48000, PulseServer::PipeWire).count(), 0);
    QCOMPARE(platform::outputLatency("no such driver", 512, 48000).count(), 0);
}

void TestSoundDevice::pulseServerNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("server");
    const int pulse = int(platform::PulseServer::PulseAudio);
    const int pipewire = int(platform::PulseServer::PipeWire);
    const int unknown = int(platform::PulseServer::Unknown);
    QTest::newRow("PulseAudio") << QStringLiteral("pulseaudio") << pulse;
    QTest::newRow("PipeWire 0.3") << QStringLiteral("PulseAudio (on PipeWire 0.3.65)") << pipewire;
    QTest::newRow("PipeWire 1.2") << QStringLiteral("PulseAudio (on PipeWire 1.2.7)") << pipewire;
    QTest::newRow("no name") << QString() << unknown;
    QTest::newRow("another server") << QStringLiteral("pulseaudio-compatible thing") << unknown;
}

void TestSoundDevice::pulseServerNamed()
{
    QFETCH(QString, name);
    QFETCH(int, server);
    QCOMPARE(int(platform::pulseServerNamed(name.toStdString())), server);
}

void TestSoundDevice::pulseServerThatIsNotThere()
{
    // No server at the address: no name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.path()) + "/no-server");
    auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
    });
    QCOMPARE(int(platform::askPulseServer(std::chrono::milliseconds(2000))), int(platform::PulseServer::Unknown));
}

void TestSoundDevice::firstFrameHeardAtDueTime_data()
{
    QTest::addColumn<qint64>("dueInUs");
    QTest::addColumn<qint64>("latencyUs");

    QTest::newRow("within the first buffer") << qint64(5000) << qint64(0);
    QTest::newRow("three buffers on") << qint64(30000) << qint64(0);
    QTest::newRow("three buffers on, less the latency") << qint64(30000) << qint64(16000);
    QTest::newRow("one second on, less a buffer and 5 ms") << qint64(1000000) << qint64(15667);
    QTest::newRow("due already") << qint64(-20000) << qint64(10667);
}

void TestSoundDevice::firstFrameHeardAtDueTime()
{
    QFETCH(qint64, dueInUs);
    QFETCH(qint64, latencyUs);
    FakeSystem system;
    system.deviceLatency = std::chrono::microseconds(latencyUs);
    {
        CountingOutput out(system);
        out.hold();
        const Clock::time_point start = system.now();
        const Clock::time_point due = start + std::chrono::microseconds(dueInUs);
        out.prepareRecording(recording_, copy_, due);
        QTRY_VERIFY(out.soundReady());

        // Buffers filled one after another, each at its own time: the frame
        // k of a buffer filled at t is heard at t + latency + k / rate.
        const auto buffer = std::chrono::nanoseconds(std::int64_t(Frames) * 1000000000 / Rate);
        std::int64_t heardNs = -1;
        for (int i = 0; i < 200 && heardNs < 0; ++i) {
            const std::vector<float> left = system.pull();
            QCOMPARE(int(left.size()), Frames);
            const int k = firstSound(left);
            if (k >= 0) {
                heardNs = (system.now() - start).count() + latencyUs * 1000 + std::int64_t(k) * 1000000000 / Rate;
                // The rest of the buffer is the sound.
                for (size_t j = size_t(k); j < left.size(); ++j)
                    QVERIFY(left[j] != 0.0f);
            }
            system.advance(buffer);
        }
        QVERIFY(heardNs >= 0);
        const std::int64_t dueNs = std::max<std::int64_t>(dueInUs * 1000, latencyUs * 1000);
        // Never before its time, and within a frame after it; a sound due
        // already is heard as soon as the device allows.
        QVERIFY2(heardNs >= dueNs, qPrintable(QString::number(heardNs - dueNs)));
        QVERIFY2(heardNs < dueNs + 1000000000 / Rate + 1, qPrintable(QString::number(heardNs - dueNs)));
        QCOMPARE(out.alerts.load(), 0);
    }
}

void TestSoundDevice::preparedRequestGoesOnWhenTheDelayEnds()
{
    FakeSystem system;
    CountingOutput out(system);
    out.hold();
    const Clock::time_point due = system.now() + 1s;
    out.prepareRecording(recording_, copy_, due);
    QTRY_VERIFY(out.soundReady());
    platform::SoundJob::resetPeakAlive();
    const int alive = platform::SoundJob::alive();
    // The delay's end asks for the same request: nothing new starts.
    out.playRecordingAt(recording_, copy_, due);
    QVERIFY(out.soundReady());
    QCOMPARE(platform::SoundJob::alive(), alive);
    QCOMPARE(platform::SoundJob::peakAlive(), alive);
    // Asked ahead of its time, it is a new request, played at once.
    out.playRecordingAt(recording_, copy_, system.now());
    QTRY_VERIFY(out.soundReady());
    QVERIFY(firstSound(system.pull()) == 0);
    QCOMPARE(out.alerts.load(), 0);
}

void TestSoundDevice::preparedRequestTakenBackIsNeverHeard()
{
    FakeSystem system;
    CountingOutput out(system);
    out.hold();
    const auto buffer = std::chrono::nanoseconds(std::int64_t(Frames) * 1000000000 / Rate);
    const auto silentUntilPast = [&](Clock::time_point due) {
        for (int i = 0; system.now() < due + 100ms; ++i) {
            if (firstSound(system.pull()) >= 0)
                return false;
            system.advance(buffer);
        }
        return true;
    };
    // Taken back once it is ready: its due time passes in silence.
    Clock::time_point due = system.now() + 1s;
    out.prepareRecording(recording_, copy_, due);
    QTRY_VERIFY(out.soundReady());
    out.cancelPrepared();
    out.settle();
    QVERIFY(silentUntilPast(due));
    // Taken back at once, before the device's thread may have taken it.
    due = system.now() + 1s;
    out.prepareRecording(recording_, copy_, due);
    out.cancelPrepared();
    out.settle();
    QVERIFY(silentUntilPast(due));
    QTRY_VERIFY(!out.busy());
    QCOMPARE(out.alerts.load(), 0);
    // A sound that plays already goes on; the next one is heard as ever.
    QVERIFY(playsAtOnce(out, system, recording_, copy_));
    out.cancelPrepared();
    out.settle();
    QCOMPARE(firstSound(system.pull()), 0);
    due = system.now() + 1s;
    out.prepareRecording(recording_, copy_, due);
    QTRY_VERIFY(out.soundReady());
    QVERIFY(!silentUntilPast(due));
    QCOMPARE(out.alerts.load(), 0);
}

void TestSoundDevice::deviceThatStopsPullingIsGivenUp()
{
    FakeSystem system;
    CountingOutput out(system);
    out.hold();
    QVERIFY(playsAtOnce(out, system, recording_, copy_));
    QVERIFY(out.isOpen());

    // Pulled lately enough: nothing happens, however long the real wait.
    system.advance(std::chrono::milliseconds(platform::SdlSoundOutput::StallMs - 100));
    QTest::qWait(200);
    QVERIFY(out.isOpen());
    QCOMPARE(out.alerts.load(), 0);

    // Not pulled for longer than the limit while the sound should play.
    system.advance(200ms);
    QTRY_COMPARE(out.alerts.load(), 1);
    QVERIFY(!out.isOpen());
    QTRY_COMPARE(system.closesEnded.load(), 1);
    QVERIFY(system.pull().empty());

    // The next request opens a device anew, and it plays.
    QVERIFY(playsAtOnce(out, system, recording_, copy_));
    {
        const std::lock_guard g(system.mutex);
        QCOMPARE(system.opens, 2);
    }
    QCOMPARE(out.alerts.load(), 1);
    QTRY_VERIFY((system.pull(), !out.busy()));

    // A device that waits for a sound's due time is not given up.
    out.prepareRecording(recording_, copy_, system.now() + 5s);
    QTRY_VERIFY(out.soundReady());
    system.advance(2s);
    QTest::qWait(200);
    QVERIFY(out.isOpen());
    QCOMPARE(out.alerts.load(), 1);
}

void TestSoundDevice::soundHeardToItsEndBeforeTheDeviceCloses()
{
    // Without a presentation the device closes after the sound; its last
    // frames are still in the sound server's buffer when the callback has
    // written them, so 100 ms of silence follow them first.
    FakeSystem system;
    CountingOutput out(system);
    QVERIFY(playsAtOnce(out, system, recording_, copy_));
    int silentAfter = -1;
    for (int i = 0; i < 100 && silentAfter < 0; ++i) {
        const std::vector<float> left = system.pull();
        QVERIFY(!left.empty());
        const auto end = std::find(left.begin(), left.end(), 0.0f);
        if (end != left.end())
            silentAfter = int(left.end() - end);
    }
    QVERIFY(silentAfter > 0);
    // Less than the tail: the device stays open, however long the wait.
    for (int i = 0; i < 5; ++i)
        QVERIFY(firstSound(system.pull()) < 0);
    QTest::qWait(200);
    QVERIFY(out.isOpen());
    QVERIFY(out.busy());
    // The rest of the 4800 frames of silence: closed.
    const int left = 4800 - silentAfter - 5 * Frames;
    for (int pulled = 0; pulled < left; pulled += Frames)
        QVERIFY(firstSound(system.pull()) < 0);
    QTRY_VERIFY(!out.isOpen());
    QCOMPARE(out.alerts.load(), 0);
}

void TestSoundDevice::deviceLostIsGivenUp()
{
    // The sound server goes away while a sound plays, and the system keeps
    // pulling (as SDL does, with silence) but reports the device stopped.
    FakeSystem system;
    CountingOutput out(system);
    out.hold();
    QVERIFY(playsAtOnce(out, system, recording_, copy_));
    QVERIFY(out.isOpen());
    {
        const std::lock_guard g(system.mutex);
        system.current->lost = true;
    }
    QTRY_COMPARE(out.alerts.load(), 1);
    QVERIFY(!out.isOpen());

    // The next request opens a device anew, and it plays.
    QVERIFY(playsAtOnce(out, system, recording_, copy_));
    {
        const std::lock_guard g(system.mutex);
        QCOMPARE(system.opens, 2);
    }
    QCOMPARE(out.alerts.load(), 1);
    QTRY_VERIFY((system.pull(), !out.busy()));
}

void TestSoundDevice::closingDoesNotWaitForADeviceThatWillNotAnswer_data()
{
    QTest::addColumn<bool>("atExit");
    QTest::newRow("return to the board") << false;
    QTest::newRow("exit") << true;
}

void TestSoundDevice::closingDoesNotWaitForADeviceThatWillNotAnswer()
{
    QFETCH(bool, atExit);
    FakeSystem system;
    {
        CountingOutput out(system);
        out.hold();
        QVERIFY(playsAtOnce(out, system, recording_, copy_));
        system.hangOnClose(true);
        if (atExit) {
            out.close();
        } else {
            // The sound is over by the time the board is back.
            QTRY_VERIFY((system.pull(), !out.busy()));
            out.release();
            QTRY_VERIFY(!out.isOpen());
            out.settle();
        }
        // Returned while the device still has not answered.
        QCOMPARE(system.closesBegun.load(), 1);
        QCOMPARE(system.closesEnded.load(), 0);
        QVERIFY(!out.isOpen());

        // A new request opens a new device meanwhile, and plays.
        QVERIFY(playsAtOnce(out, system, recording_, copy_));
        QCOMPARE(out.alerts.load(), 0);

        // The device answers at last; the thread left with it ends.
        system.answer();
        QTRY_COMPARE(system.closersEnded.load(), 1);
        QCOMPARE(system.closesEnded.load(), 1);
        out.close();
        QTRY_COMPARE(system.closesEnded.load(), 2);
    }
}

void TestSoundDevice::liveJobsBoundedAtAnyRequestRate()
{
    FakeSystem system;
    CountingOutput out(system);
    platform::SoundJob::resetPeakAlive();
    const int before = platform::SoundJob::alive();
    // Requests far faster than any device thread keeps up with, mixed with
    // presentations and returns, and the device pulled meanwhile.
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0) {
            out.hold();
            out.prepareRecording(recording_, copy_, system.now() + 1s);
        } else {
            out.playRecording(recording_, copy_);
        }
        if (i % 7 == 0)
            system.pull();
        if (i % 50 == 0)
            out.release();
    }
    QTRY_VERIFY(out.soundReady());
    QCOMPARE(firstSound(system.pull()), 0);
    QVERIFY2(platform::SoundJob::peakAlive() - before <= platform::SoundJobs::MaxAlive,
             qPrintable(QString::number(platform::SoundJob::peakAlive() - before)));
    QCOMPARE(out.alerts.load(), 0);
    out.close();
    QCOMPARE(platform::SoundJob::alive(), before);
}

void TestSoundDevice::roomMadeAroundTheSoundThatPlays()
{
    const platform::SoundTarget target{Rate, 2};
    auto job = [&target](const QString &source) {
        return std::make_unique<platform::SoundJob>(source, QStringLiteral("/nonexistent/copy"), target);
    };
    platform::SoundJobs jobs;
    // The oldest plays; behind it one whose worker has already ended (its
    // copy failed), and two whose workers have not started.
    auto playing = job(recording_);
    platform::SoundJob *const plays = playing.get();
    auto ended = job(dir_.filePath(QStringLiteral("missing.wav")));
    std::atomic<int> reports{0};
    ended->start([&reports](platform::SoundJob::Outcome) { ++reports; });
    QTRY_VERIFY(ended->finished());
    platform::SoundJob *const endedJob = ended.get();
    auto older = job(recording_);
    auto newer = job(recording_);
    platform::SoundJob *const olderJob = older.get();
    platform::SoundJob *const newerJob = newer.get();
    jobs.add(std::move(playing));
    jobs.add(std::move(ended));
    jobs.add(std::move(older));
    jobs.add(std::move(newer));

    // The finished one goes first; then, for one more to fit within
    // MaxAlive, the oldest of the others. The one that plays stays and goes
    // on.
    static_assert(platform::SoundJobs::MaxAlive == 3);
    auto gone = jobs.makeRoom(plays);
    QCOMPARE(gone.size(), std::size_t(2));
    QCOMPARE(gone[0].get(), endedJob);
    QCOMPARE(gone[1].get(), olderJob);
    QVERIFY(!plays->cancelled());
    QVERIFY(newerJob->cancelled());
    QCOMPARE(reports.load(), 1);
    gone.clear();

    // Three again: the older of the two behind the sound goes.
    auto third = job(recording_);
    platform::SoundJob *const thirdJob = third.get();
    jobs.add(std::move(third));
    gone = jobs.makeRoom(plays);
    QCOMPARE(gone.size(), std::size_t(1));
    QCOMPARE(gone[0].get(), newerJob);
    QVERIFY(!plays->cancelled());
    QVERIFY(thirdJob->cancelled());
    gone.clear();
    // With nothing playing every job is superseded; two leave room for one
    // more, so none has to go yet.
    QVERIFY(jobs.makeRoom(nullptr).empty());
    QVERIFY(plays->cancelled());
}

QTEST_MAIN(TestSoundDevice)
#include "tst_sound_device.moc"
