/*
 * Drives the platform's stepwise copier and block decoder in loops until they end, and hands back
 * the whole result.
 */
#include "support/recordings.h"

#include <span>
#include <unistd.h>

namespace testsupport {

CopyResult copyRecording(const QString &source, const QString &dest)
{
    CopyResult result;
    platform::RecordingCopy copy;
    result.status = copy.begin(source, dest);
    while (result.status == platform::CopyStatus::Copied && !copy.done()) {
        // A failed step hands over the copier's status; a value other than Copied ends the loop
        // and leaves `result.copy` unset.
        if (!copy.step(1 << 20))
            result.status = copy.status();
    }
    if (result.status == platform::CopyStatus::Copied) {
        // Rewound so that a reader starts at byte 0.
        result.copy = copy.takeDescriptor();
        ::lseek(result.copy.get(), 0, SEEK_SET);
    }
    return result;
}

std::optional<std::vector<float>> decodeAll(const void *wav, std::size_t size,
                                            const platform::SoundTarget &target,
                                            platform::SoundDecoder::Status *status)
{
    auto decoder = platform::SoundDecoder::fromMemory(wav, size, target, status);
    if (!decoder)
        return std::nullopt;
    std::vector<float> out;
    // An empty block ends the loop; each span is copied out before next() is called again.
    for (std::span<const float> block = decoder->next(); !block.empty(); block = decoder->next())
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

} // namespace testsupport
