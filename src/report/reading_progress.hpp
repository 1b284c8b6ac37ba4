// The progress of a run's reading (report/progress_display.hpp), taken from the inputs as the
// records come: the files and bytes read of their total, the months written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "report/console.hpp"
#include "report/progress_display.hpp"

namespace saotables {

struct ReadingProgress {
  ProgressDisplay display;
  ProgressCounts counts;
  std::size_t index = 0;  // the input being read
  long long size = 0;     // its size
  unsigned records = 0;
};

// A display on the notices' console (see start_progress) for the inputs: their number, and
// the size of the first (their size where it is one file).
ReadingProgress start_reading_progress(Console& notices, std::size_t files, long long first_size,
                                       bool wanted, bool quiet);

// After each record: the index and size of the input being read. Counts the files left
// behind, and now and then shows the line.
void note_record(ReadingProgress& progress, std::size_t open_index, long long open_size);

}  // namespace saotables
