// What the threads of a run share (the reading's, the month writer's): how many cpus there are to run on, and how threads
// are started, with every signal blocked in them, so that the signals of the run stay with
// the thread that handles them.
#pragma once

#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/removal_on_signal.hpp"

namespace saotables {

// The cpus the process may run on (1 when that cannot be told).
int cpus_to_run_on();

// Starts up to `count` threads into `threads`, thread i running body_of(i)() with every
// signal blocked (a thread inherits the mask of the one that starts it); where no more threads
// (or the memory for one) can be had, fewer. Returns how many were started.
template <typename BodyOf>
std::size_t start_threads(std::vector<std::thread>& threads, std::size_t count,
                          BodyOf&& body_of) {
  const SignalsBlocked blocked;
  const std::size_t before = threads.size();
  try {
    for (std::size_t i = 0; i < count; ++i) threads.emplace_back(body_of(i));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return threads.size() - before;
}

}  // namespace saotables
