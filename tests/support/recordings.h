#pragma once
// Whole-file versions of what playback does step by step, for tests: the
// temporary copy made in one go, and a recording decoded whole.

#include "platform/sound_decoder.h"
#include "platform/tempcopy.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace testsupport {

struct CopyResult {
    platform::CopyStatus status = platform::CopyStatus::SourceUnreadable;
    // On success: the copy, open for reading at its start. It stays the
    // file this copy wrote even when the name is replaced later.
    platform::FileDescriptor copy;
};

// Copies `source` to `dest` byte for byte, replacing what is at `dest`, in
// one go through a platform::RecordingCopy.
CopyResult copyRecording(const QString &source, const QString &dest);

// The whole recording in `wav` decoded for `target`, or nothing when it is
// refused.
std::optional<std::vector<float>> decodeAll(const void *wav, std::size_t size,
                                            const platform::SoundTarget &target,
                                            platform::SoundDecoder::Status *status = nullptr);

} // namespace testsupport
