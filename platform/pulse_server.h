#pragma once
// Which server answers the pulse protocol. SDL's pulse driver speaks to
// PulseAudio and to PipeWire's pulse server alike, and the two hold a
// stream for different times before it reaches the sink: the output asks
// the server's name to know which bound of its latency holds.

#include <chrono>
#include <string_view>

namespace platform {

enum class PulseServer {
    Unknown, // no answer, or a name not known
    PulseAudio,
    PipeWire, // PipeWire's pulse server
};

// The server, from the name it gives of itself ("pulseaudio", "PulseAudio
// (on PipeWire 0.3.65)").
PulseServer pulseServerNamed(std::string_view name);

// Asks the server the pulse protocol reaches from here (as libpulse finds
// it: PULSE_SERVER, the user's runtime folder, ...) for its name, waiting
// at most `timeout`. Unknown when libpulse cannot be loaded or the server
// does not answer in time. Loads libpulse on the first call.
PulseServer askPulseServer(std::chrono::milliseconds timeout);

} // namespace platform
