// Speed of the record writer: table lines built cell by cell ("I3 2A1" into 25 cells, then
// "25A5" to the output file) and F5.1 fields of reals, the work of the fourteen pages.
//   record_writer_bench [lines] [output file, default /dev/null]
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "report/formatted_write.hpp"
#include "core/run_error.hpp"

namespace {

// The clock is steady, so a change of the system time during a run cannot distort the result.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace saotables;
  const long lines = argc > 1 ? std::atol(argv[1]) : 200000;
  const char* path = argc > 2 ? argv[2] : "/dev/null";
  const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  const OutputFormat value_cell = parse_output_format("I3 2A1");
  const OutputFormat table_line = parse_output_format("25A5");
  const OutputFormat real_field = parse_output_format("F5.1");
  std::array<std::array<char, 5>, 25> cells{};
  std::array<OutputItem, 25> line_items{};
  std::array<char, 5> cell{};
  try {
    OutputFile file = make_output_file(fd, path, OutputDevice::file, nullptr);
    auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < lines; ++n) {
      for (std::size_t c = 0; c < cells.size(); ++c) {
        // The modulo keeps the number within 0 to 999, so it fits I3: n = 40 and c = 0 give 1000,
        // written as 0. Three digits and two single letters fill the five characters of a cell
        // exactly.
        const std::array items{integer_item(static_cast<std::int32_t>((n * 25 + c) % 1000)),
                               text_item("D"), text_item(" ")};
        write_formatted(std::span(cells[c]), value_cell, items);
        // The length is passed explicitly because a cell has no terminating NUL.
        line_items[c] = text_item(std::string_view(cells[c].data(), cells[c].size()));
      }
      write_formatted(file, table_line, line_items);
    }
    // Flushed before the clock is read, so output still held back counts towards the line time.
    flush_output_file(file);
    const double line_seconds = seconds_since(start);

    const long reals = lines * 5;
    start = std::chrono::steady_clock::now();
    unsigned checksum = 0;
    for (long n = 0; n < reals; ++n) {
      // The values run from -3000.0 to about 4399.6, so both fitting and too wide fields are
      // timed: n = 10000 gives 700.0, which fits five columns, while n = 0 gives -3000.0, which
      // needs seven.
      const std::array items{real_item(static_cast<float>(n % 20000) * 0.37F - 3000.0F)};
      write_formatted(std::span(cell), real_field, items);
      // Using one character of each result keeps the compiler from dropping the work; the unsigned
      // sum may wrap without harm.
      checksum += static_cast<unsigned char>(cell[4]);
    }
    const double real_seconds = seconds_since(start);
    // 127 bytes a line are 25 cells of 5 characters plus 2 more, so 200000 lines count as 25.4 MB.
    const double megabytes = static_cast<double>(lines) * 127 / 1e6;
    std::printf("%ld table lines of 25 cells to %s: %.3f s, %.0f lines/s, %.1f MB/s "
                "(%.0f ns per cell)\n",
                lines, path, line_seconds, lines / line_seconds, megabytes / line_seconds,
                line_seconds * 1e9 / static_cast<double>(lines * 25));
    std::printf("%ld F5.1 fields: %.3f s, %.0f ns per field (checksum %u)\n", reals,
                real_seconds, real_seconds * 1e9 / static_cast<double>(reals), checksum);
  } catch (const RunError& error) {
    std::fputs(format_report(error).c_str(), stderr);
    return 1;
  }
  ::close(fd);
  return 0;
}
