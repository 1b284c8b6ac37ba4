/*
 * Follows the reading by comparing, at each record, the inputs' open index with the one last seen,
 * and adds an input's size to the bytes read once the index has moved on.
 */
#include "run/reading_progress.hpp"

namespace saotables {

namespace {

constexpr unsigned kRecordsBetweenClockReadings = 64;

}  // namespace

ReadingProgress start_reading_progress(Console& notices, const MonthInputs& inputs, bool wanted,
                                       bool quiet) {
  ReadingProgress progress;
  progress.display = start_progress(notices, wanted, quiet, ProgressClock::now());
  progress.counts.files_total = input_count(inputs);
  // fd_size covers the open input alone, so it is the total only for a single input.
  if (input_count(inputs) == 1) {
    progress.counts.bytes_total = static_cast<std::uint64_t>(inputs.fd_size);
  }
  return progress;
}

void note_record(ReadingProgress& progress, const MonthInputs& inputs) {
  if (progress.display.console == nullptr) return;
  if (inputs.open_index != progress.index) {
    progress.counts.bytes_read += static_cast<std::uint64_t>(progress.size);
    progress.index = inputs.open_index;
    progress.counts.files_read = progress.index;
  }
  // Kept now, because when the index changes fd_size is already the next input's.
  progress.size = inputs.fd_size;
  if (++progress.records % kRecordsBetweenClockReadings == 0) {
    show_progress(progress.display, progress.counts, ProgressClock::now());
  }
}

}  // namespace saotables
