/*
 * Finds the least delay between callback and speaker for a driver, and turns the time left before
 * a sound is due, less such a delay, into frames of silence.
 */
#include "platform/sound_timing.h"

namespace platform {

std::chrono::nanoseconds outputLatency(std::string_view driver, int bufferFrames, int rate, PulseServer server)
{
    for (const DriverLatency &d : DriverLatencies) {
        // The PipeWire row must stand before the Unknown row for pulseaudio, which matches
        // whatever server is given.
        if (d.driver != driver || (d.server != PulseServer::Unknown && d.server != server))
            continue;
        std::chrono::nanoseconds l = d.added;
        if (d.buffer && rate > 0)
            l += std::chrono::nanoseconds(std::int64_t(bufferFrames) * 1000000000 / rate);
        return l;
    }
    return std::chrono::nanoseconds(0);
}

const char *audioDriversFor(PulseServer server)
{
    return server == PulseServer::PipeWire ? "pipewire,pulseaudio" : nullptr;
}

std::int64_t framesBeforeDue(std::chrono::steady_clock::time_point due, std::chrono::nanoseconds latency,
                             std::chrono::steady_clock::time_point now, int rate)
{
    // One millisecond ahead at 44100 Hz is 44.1 frames and gives 45.
    const std::int64_t ahead = std::chrono::duration_cast<std::chrono::nanoseconds>(due - latency - now).count();
    if (ahead <= 0 || rate <= 0)
        return 0;
    // Rounded up: a frame early would be heard before its time.
    return (ahead * rate + 999999999) / 1000000000;
}

} // namespace platform
