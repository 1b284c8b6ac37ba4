// Throughput of the SAO record reader: reads a whole file record by record and prints MB/s.
//   sao_reader_bench FILE [repeats]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/run_error.hpp"
#include "input/input_source.hpp"
#include "sao/sao_reader.hpp"

// Reads the same file from start to end several times and reports the fastest pass. Each pass
// opens the file anew, makes a fresh record and source, and lets read_sao_record refill that one
// record until it no longer returns complete. A file that cannot be opened or a RunError ends the
// program with 1.
int main(int argc, char** argv) {
  using namespace saotables;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [repeats]\n", argv[0]);
    return 2;
  }
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  double best = 1e30;
  long records = 0;
  long old_layout = 0;
  off_t bytes = 0;
  for (int r = 0; r < repeats; ++r) {
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
      std::perror(argv[1]);
      return 1;
    }
    struct stat status {};
    ::fstat(fd, &status);
    bytes = status.st_size;
    auto record = std::make_unique<SaoRecord>();
    InputSource source = make_file_source(fd, argv[1]);
    // Reset in each pass, so the printed counts are those of one reading, not a sum over the
    // repeats.
    records = 0;
    old_layout = 0;
    // The clock starts after the open and the record's allocation, which stay out of the time.
    const auto start = std::chrono::steady_clock::now();
    try {
      while (read_sao_record(source, *record, KeptValues::used_groups) == ReadResult::complete) {
        ++records;
        if (record->layout == SaoLayout::old_layout) ++old_layout;
      }
    } catch (const RunError& error) {
      std::fputs(format_report(error).c_str(), stderr);
      return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
    ::close(fd);
  }
  const double megabytes = static_cast<double>(bytes) / 1e6;
  // Whatever is not old_layout counts as SAO-4.
  std::printf("%s: %.1f MB, %ld records (%ld old layout, %ld SAO-4), best of %d: %.3f s, %.0f MB/s\n",
              argv[1], megabytes, records, old_layout, records - old_layout, repeats, best,
              megabytes / best);
  return 0;
}
