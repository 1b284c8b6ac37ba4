// Blocks every signal in the calling thread while it lives, so that a thread started meanwhile
// inherits the mask: the signals of the run stay with the thread that handles them.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace saotables {

struct SignalsHeld {
  sigset_t old{};
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace saotables
