// New files and folders that an interrupted run removes: when a signal whose default action
// ends the process ends the run (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1,
// SIGXCPU, ...), the files registered here (new content not yet renamed over its target) are
// unlinked and then the folders registered (made by this run) removed where they are empty,
// before the process ends with the signal's own default action.
#pragma once

#include <signal.h>

namespace saotables {

// Installs the handler for every signal whose default action ends the process, except for a
// signal the process was started with ignored, and ignores SIGXFSZ: a write beyond the
// file-size limit (ulimit -f) then fails, is reported and removes the new file, instead of
// killing the run. Called once, by the program's entry point; without it registering does no
// harm and removes nothing.
void remove_files_on_signal();

// Registers a file (or, with is_folder, an empty folder) to remove: `name` in `folder`
// ("dir/sub/", "" for the current folder); the whole path may be longer than the system takes
// in one name. Returns its slot for unregister_removal, or -1 when a part is too long or every
// slot is taken (that file then stays after a signal).
int register_removal(const char* folder, const char* name, bool is_folder = false);

// The same for the file at `path`, or for the empty folder at `path`, divided at its last "/".
int register_removal(const char* path);
int register_folder_removal(const char* path);

// Holds off every signal that can be held in the calling thread while it lives: one that
// comes meanwhile is delivered when it ends. What runs under it is never cut in two by a
// signal (the new files created and registered, the renames of a commit).
struct SignalsBlocked {
  sigset_t previous{};
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
};

// The removal table held by the calling thread, with every signal that can be held off held off
// in it: a file or folder made and registered under it is seen by a signal's handler, in any
// thread, both made and registered or neither. The handler takes the table for good: a thread
// that would make a file once the run is ending waits until the process ends.
class RemovalTableLock {
 public:
  RemovalTableLock();
  ~RemovalTableLock();
  RemovalTableLock(const RemovalTableLock&) = delete;
  RemovalTableLock& operator=(const RemovalTableLock&) = delete;

 private:
  SignalsBlocked blocked_;
};

// register_removal and register_folder_removal with the table held already.
int register_removal(const RemovalTableLock& held, const char* folder, const char* name,
                     bool is_folder = false);
int register_folder_removal(const RemovalTableLock& held, const char* path);

// Forgets the slot (-1 is ignored).
void unregister_removal(int slot);

// Removes `name` in `folder` as the handler does (unlink, or rmdir for a folder), without
// allocating; returns 0 or -1 with errno set.
int remove_placed(const char* folder, const char* name, bool is_folder) noexcept;

}  // namespace saotables
