#include "core/removal_on_signal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace saotables {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

struct RemovalSlot {
  char path[4096];
  bool used;
};

// A signal handler can reach nothing but static storage: this table is the one such place.
// Room for the tables and the exports (eighteen files) being written at once, with some to spare.
RemovalSlot removal_slots[32];

// The table's lock. The handler may run in any thread of the process while another one changes
// the table: it takes the lock too, and so never reads half a name. A thread changes the table
// only with the signals blocked, so the handler never waits for the thread it runs in.
std::atomic_flag slots_busy = ATOMIC_FLAG_INIT;
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the handler's lock must be lock-free");

struct SlotsLocked {
  SlotsLocked() {
    while (slots_busy.test_and_set(std::memory_order_acquire)) {
    }
  }
  SlotsLocked(const SlotsLocked&) = delete;
  SlotsLocked& operator=(const SlotsLocked&) = delete;
  ~SlotsLocked() { slots_busy.clear(std::memory_order_release); }
};

// Async-signal-safe: a lock-free flag, unlink, sigaction and raise only.
void on_signal(int signal_number) {
  {
    SlotsLocked locked;
    for (RemovalSlot& slot : removal_slots) {
      if (slot.used) ::unlink(slot.path);
    }
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);  // delivered, with the default action, when the handler returns
}

// Blocks the handled signals for the life of the guard.
struct SignalsBlocked {
  sigset_t previous{};
  SignalsBlocked() {
    sigset_t blocked;
    ::sigemptyset(&blocked);
    for (int signal_number : kSignals) ::sigaddset(&blocked, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
};

// register_removal with the signals already blocked.
int register_blocked(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= sizeof removal_slots[0].path) return -1;
  SlotsLocked locked;
  for (int slot = 0; slot < static_cast<int>(std::size(removal_slots)); ++slot) {
    if (!removal_slots[slot].used) {
      std::memcpy(removal_slots[slot].path, path, length + 1);
      removal_slots[slot].used = true;
      return slot;
    }
  }
  return -1;
}

}  // namespace

void remove_files_on_signal() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (int signal_number : kSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;  // nohup and background jobs keep that
    struct sigaction action {};
    action.sa_handler = on_signal;
    ::sigemptyset(&action.sa_mask);
    for (int other : kSignals) ::sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

int register_removal(const char* path) {
  SignalsBlocked blocked;
  return register_blocked(path);
}

int create_removed_on_signal(const char* path, int flags, unsigned mode, int* slot) {
  SignalsBlocked blocked;
  const int fd = ::open(path, flags | O_CREAT | O_EXCL, static_cast<mode_t>(mode));
  *slot = fd >= 0 ? register_blocked(path) : -1;
  return fd;
}

void unregister_removal(int slot) {
  if (slot < 0 || slot >= static_cast<int>(std::size(removal_slots))) return;
  SignalsBlocked blocked;
  SlotsLocked locked;
  removal_slots[slot].used = false;
}

}  // namespace saotables
