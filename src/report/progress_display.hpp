// The progress of a long run, one line on the notices' console (standard error): files and
// bytes read of their total (where known), months written, the rate and the time left. At a
// terminal the line is drawn in place, at most ten times a second, and erased before a notice
// is written and at the end; elsewhere (when asked for) it is a line of its own once a second,
// without escape codes. Nothing is shown in the run's first second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "report/console.hpp"

namespace saotables {

using ProgressClock = std::chrono::steady_clock;

struct ProgressCounts {
  std::uint64_t files_read = 0;
  std::uint64_t files_total = 0;  // 0: not known
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_total = 0;  // 0: not known
  std::uint32_t months_written = 0;
};

struct ProgressDisplay {
  Console* console = nullptr;  // where the line goes; nullptr: no display
  bool terminal = false;       // drawn in place
  int width = 80;              // the terminal's columns
  ProgressClock::time_point start{};
  ProgressClock::time_point next{};  // the earliest time of the next line
};

// A display on the console's file when it is a terminal, or when `wanted` anyway; none when
// `quiet` or the console is silent.
ProgressDisplay start_progress(Console& console, bool wanted, bool quiet,
                               ProgressClock::time_point now);

// Draws the line when it is due. Cheap when it is not.
void show_progress(ProgressDisplay& display, const ProgressCounts& counts,
                   ProgressClock::time_point now);

// Erases a line drawn in place; the display stays and draws again when next due.
void end_progress(ProgressDisplay& display);

// The line's text after `seconds` of running: "1,234 of 8,928 files, 1.2 of 8.1 MB, 2 months
// written, 3.4 MB/s, 5 s left".
std::string progress_text(const ProgressCounts& counts, double seconds);

}  // namespace saotables
