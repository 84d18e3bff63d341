// What the temporary copy does alike on every system; the files for each
// system hold the rest.

#include "platform/tempcopy.h"

#include <algorithm>

namespace platform {

bool RecordingCopy::copyUpTo(std::int64_t upTo, const std::atomic<bool> *cancel)
{
    while (!done_ && copied_ < upTo) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        if (!step(std::min<std::int64_t>(std::max<std::int64_t>(upTo - copied_, 64 * 1024), 1 << 20)))
            return false;
    }
    return status_ == CopyStatus::Copied;
}

} // namespace platform
