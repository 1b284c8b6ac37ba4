/*
 * Counts the cpus in the calling thread's affinity mask, not those installed.
 */
#include "core/worker_threads.hpp"

#include <sched.h>

namespace saotables {

int cpus_to_run_on() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

}  // namespace saotables
