#pragma once
// The jobs the command line asks for that need no board: the cards as a
// PDF, a set written into one file, and a set's file added to the user's
// sets.

#include "app/command_line.h"

#include <QString>

namespace jobs {

// Writes the cards of the job's folder (the default folder when it names
// none) into the job's file. Makes an application object of its own on the
// offscreen platform, so that no display is needed. Returns the exit
// status: 0 when written, 1 with a message on standard error otherwise.
int printCards(const cli::Job &job, int argc, char **argv);

} // namespace jobs
