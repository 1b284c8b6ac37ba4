// New files that an interrupted run removes: when SIGINT, SIGTERM or SIGHUP ends the run, the
// files registered here (new content not yet renamed over its target) are unlinked before the
// process ends with the signal's own default action.
#pragma once

namespace saotables {

// Installs the handler for SIGINT, SIGTERM and SIGHUP, except for a signal the process was
// started with ignored, and ignores SIGXFSZ: a write beyond the file-size limit (ulimit -f)
// then fails, is reported and removes the new file, instead of killing the run. Called once,
// by the program's entry point; without it registering does no harm and removes nothing.
void remove_files_on_signal();

// Registers a file to remove; returns its slot for unregister_removal, or -1 when the name is
// too long or every slot is taken (that file then stays after a signal).
int register_removal(const char* path);

// Creates a new file (open(2) with O_CREAT | O_EXCL added to `flags`) and registers it, with
// the signals held off in between, so that no signal leaves it behind. Returns the descriptor,
// or -1 with errno set; *slot is the registration (-1 as for register_removal).
int create_removed_on_signal(const char* path, int flags, unsigned mode, int* slot);

// Forgets the slot (-1 is ignored).
void unregister_removal(int slot);

}  // namespace saotables
