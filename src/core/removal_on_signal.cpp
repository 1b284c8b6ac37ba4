#include "core/removal_on_signal.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace saotables {

namespace {

// The signals whose default action ends the process, but SIGKILL and SIGSTOP (which cannot be
// caught) and SIGXFSZ (ignored); the real-time ones are added where the handler is installed.
// A build with AddressSanitizer leaves the faults of the program itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL) to the sanitizer, which reports them.
#if defined(__SANITIZE_ADDRESS__)
#define SAOTABLES_FAULTS_TO_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAOTABLES_FAULTS_TO_SANITIZER 1
#endif
#endif
#ifdef SAOTABLES_FAULTS_TO_SANITIZER
constexpr std::array kEndingSignals{SIGHUP,  SIGINT,    SIGQUIT, SIGTRAP, SIGABRT, SIGUSR1,
                                    SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                    SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#else
constexpr std::array kEndingSignals{SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,    SIGTRAP, SIGABRT,
                                    SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV,   SIGUSR2, SIGPIPE,
                                    SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,   SIGVTALRM, SIGPROF,
                                    SIGIO,   SIGPWR,  SIGSYS};
#endif

struct RemovalSlot {
  char folder[PATH_MAX];
  char name[NAME_MAX + 1];
  bool is_folder;
  bool used;
};

// A signal handler can reach nothing but static storage: this table is the one such place.
// Room for the tables, a month's exports (some forty files with the timeline plots) and the
// folders made for them, and an archive's overview, with room to spare: a file that finds no
// slot would stay after a signal.
RemovalSlot removal_slots[128];

// The table's lock. The handler may run in any thread of the process while another one makes
// a file and registers it: it takes the lock too, and so never reads half a name nor misses a
// file made but not yet registered; it keeps the lock until the process ends. A thread takes
// the lock only with the signals blocked, so the handler never waits for the thread it runs in.
std::atomic_flag slots_busy = ATOMIC_FLAG_INIT;
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the handler's lock must be lock-free");

void lock_slots() noexcept {
  while (slots_busy.test_and_set(std::memory_order_acquire)) {
  }
}

// Async-signal-safe: a lock-free flag, unlink, rmdir, open, close, sigaction and raise only.
// The files go first, then the folders, the deepest first (a folder goes once it is empty).
void on_signal(int signal_number) {
  lock_slots();  // for good: nothing is made or registered from now on
  {
    for (RemovalSlot& slot : removal_slots) {
      if (slot.used && !slot.is_folder) remove_placed(slot.folder, slot.name, false);
    }
    for (bool removed = true; removed;) {
      removed = false;
      for (int i = static_cast<int>(std::size(removal_slots)) - 1; i >= 0; --i) {
        RemovalSlot& slot = removal_slots[i];
        if (slot.used && slot.is_folder && remove_placed(slot.folder, slot.name, true) == 0) {
          slot.used = false;
          removed = true;
        }
      }
    }
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);  // delivered, with the default action, when the handler returns
}

void install_handler(int signal_number) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) return;  // nohup and background jobs keep that
  struct sigaction action {};
  action.sa_handler = on_signal;
  ::sigfillset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
}

SignalsBlocked::~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

RemovalTableLock::RemovalTableLock() { lock_slots(); }

RemovalTableLock::~RemovalTableLock() { slots_busy.clear(std::memory_order_release); }

int remove_placed(const char* folder, const char* name, bool is_folder) noexcept {
  const std::size_t folder_length = std::strlen(folder);
  const std::size_t name_length = std::strlen(name);
  char path[PATH_MAX];
  if (folder_length + name_length < sizeof path) {
    std::memcpy(path, folder, folder_length);
    std::memcpy(path + folder_length, name, name_length + 1);
    return is_folder ? ::rmdir(path) : ::unlink(path);
  }
  // A path longer than the system takes: through the folder.
  const int folder_fd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return -1;
  const int result = ::unlinkat(folder_fd, name, is_folder ? AT_REMOVEDIR : 0);
  const int error_number = errno;
  ::close(folder_fd);
  errno = error_number;
  return result;
}

void remove_files_on_signal() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (int signal_number : kEndingSignals) install_handler(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_handler(signal_number);
  }
}

int register_removal(const char* folder, const char* name, bool is_folder) {
  const RemovalTableLock held;
  return register_removal(held, folder, name, is_folder);
}

int register_removal(const RemovalTableLock&, const char* folder, const char* name,
                     bool is_folder) {
  const std::size_t folder_length = std::strlen(folder);
  const std::size_t name_length = std::strlen(name);
  if (folder_length >= sizeof removal_slots[0].folder ||
      name_length >= sizeof removal_slots[0].name) {
    return -1;
  }
  for (int slot = 0; slot < static_cast<int>(std::size(removal_slots)); ++slot) {
    RemovalSlot& free_slot = removal_slots[slot];
    if (!free_slot.used) {
      std::memcpy(free_slot.folder, folder, folder_length + 1);
      std::memcpy(free_slot.name, name, name_length + 1);
      free_slot.is_folder = is_folder;
      free_slot.used = true;
      return slot;
    }
  }
  return -1;
}

namespace {

int register_path(const RemovalTableLock& held, const char* path, bool is_folder) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return register_removal(held, "", path, is_folder);
  const std::size_t folder_length = static_cast<std::size_t>(slash - path) + 1;
  char folder[PATH_MAX];
  if (folder_length >= sizeof folder) return -1;
  std::memcpy(folder, path, folder_length);
  folder[folder_length] = '\0';
  return register_removal(held, folder, slash + 1, is_folder);
}

}  // namespace

int register_removal(const char* path) {
  const RemovalTableLock held;
  return register_path(held, path, false);
}

int register_folder_removal(const char* path) {
  const RemovalTableLock held;
  return register_path(held, path, true);
}

int register_folder_removal(const RemovalTableLock& held, const char* path) {
  return register_path(held, path, true);
}

void unregister_removal(int slot) {
  if (slot < 0 || slot >= static_cast<int>(std::size(removal_slots))) return;
  const RemovalTableLock held;
  removal_slots[slot].used = false;
}

}  // namespace saotables
