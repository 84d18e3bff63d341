#pragma once
// libsndfile, loaded at run time: the decoder of the recordings and the
// recorder's takes share one loaded library.
//
// The library, with the codec libraries it brings (FLAC, Vorbis, Opus,
// MPEG), is opened with dlopen the first time something reads or writes a
// sound file, so that a start that plays nothing never loads it; it stays
// loaded for the rest of the run.

// Only libsndfile's declarations and types; nothing links against it.
#include <sndfile.h>

namespace platform {

// The libsndfile functions the program calls.
struct SndfileFunctions {
    decltype(&::sf_open) open;
    decltype(&::sf_open_fd) open_fd;
    decltype(&::sf_open_virtual) open_virtual;
    decltype(&::sf_readf_float) readf_float;
    decltype(&::sf_writef_float) writef_float;
    decltype(&::sf_command) command;
    decltype(&::sf_write_sync) write_sync;
    decltype(&::sf_close) close;
};

// The loaded library's functions; nullptr when libsndfile cannot be loaded
// or lacks one of them, and then no sound file can be read or written.
// Loads it on the first call, from whichever thread comes first.
const SndfileFunctions *sndfileLibrary();

} // namespace platform
