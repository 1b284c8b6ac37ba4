/*
 * Turns the position in the inputs into progress counts as records come, and hands them to the
 * display at every 64th record, so that the clock is seldom read.
 */
#include "report/reading_progress.hpp"

namespace saotables {

namespace {

constexpr unsigned kRecordsBetweenClockReadings = 64;

}  // namespace

ReadingProgress start_reading_progress(Console& notices, std::size_t files, long long first_size,
                                       bool wanted, bool quiet) {
  ReadingProgress progress;
  progress.display = start_progress(notices, wanted, quiet, ProgressClock::now());
  progress.counts.files_total = files;
  // With several files the total stays 0, not known, as only the first size is given.
  if (files == 1) progress.counts.bytes_total = static_cast<std::uint64_t>(first_size);
  return progress;
}

void note_record(ReadingProgress& progress, std::size_t open_index, long long open_size) {
  if (progress.display.console == nullptr) return;
  if (open_index != progress.index) {
    // Adds the size of the input left behind, so it must come before size is overwritten below.
    progress.counts.bytes_read += static_cast<std::uint64_t>(progress.size);
    progress.index = open_index;
    progress.counts.files_read = progress.index;
  }
  progress.size = open_size;
  if (++progress.records % kRecordsBetweenClockReadings == 0) {
    show_progress(progress.display, progress.counts, ProgressClock::now());
  }
}

}  // namespace saotables
