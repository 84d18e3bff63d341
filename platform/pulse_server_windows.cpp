#include "platform/pulse_server.h"

namespace platform {

// Windows has no pulse protocol: SDL's drivers there are its own.
PulseServer askPulseServer(std::chrono::milliseconds)
{
    return PulseServer::Unknown;
}

} // namespace platform
