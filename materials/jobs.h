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

// Writes the job's folder into the job's file; 0 when written, 1 with a
// message on standard error otherwise. Needs no application object.
int exportSet(const cli::Job &job);

// Adds the job's file to the user's sets. On success gives the new set's
// folder, which the program then starts with; otherwise the message.
bool importSet(const cli::Job &job, QString *folder, QString *error);

// Says why an import failed: on standard error, and in a message window
// when `display` (a display can be reached). Returns the exit status, 1.
int importFailed(const QString &error, bool display, int argc, char **argv);

} // namespace jobs
