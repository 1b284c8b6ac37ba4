// Time of the archive's overview alone (months.csv, fourteen plots, index.html) for a number
// of months with every hour's statistics set, written into a folder:
//   archive_overview_bench [months, default 12] [folder, default /tmp/overview-bench]
// Prints the median of nine writings in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "export/archive_export.hpp"

// Times export_archive on made-up months, so no soundings are read. One statistics array is filled
// once and serves every month: its medians go into the month, and the keeper takes it and returns
// the slot the month carries. The export then runs nine times over the same months and folder; a
// RunError ends the program with 1 and no time printed.
int main(int argc, char** argv) {
  using namespace saotables;
  const int count = argc > 1 ? std::atoi(argv[1]) : 12;
  const std::string folder = argc > 2 ? argv[2] : "/tmp/overview-bench";
  // atoi gives 0 for text that is no number, so at least one month is made even then.
  std::vector<MonthOverview> months(static_cast<std::size_t>(std::max(count, 1)));
  StatisticsInMemory kept;
  MonthStatistics statistics{};
  for (int k = 1; k <= kCharacteristics; ++k) {
    for (int column = 1; column <= kHourColumns; ++column) {
      for (int row = 1; row <= 7; ++row) {
        statistics[k][row][column] = static_cast<std::int16_t>(100 + row * 7 + column * 3 + k);
      }
      statistics[k][kCount][column] = 30;
    }
  }
  for (std::size_t i = 0; i < months.size(); ++i) {
    MonthOverview& month = months[i];
    // Index 11 gives December 2021 and index 12 January 2022.
    month.month = {static_cast<std::int16_t>(2021 + i / 12), static_cast<std::int16_t>(i % 12 + 1)};
    month.days = 30;
    month.days_with_soundings = 30;
    month.soundings = 8640;
    for (int k = 1; k <= kCharacteristics; ++k) take_medians(month, k, statistics[k]);
    month.slot = kept.keep(statistics, MonthStatisticsKeeper::kNewSlot);
    // The month holds only a pointer, so kept must outlive the exports.
    month.kept_by = &kept;
  }
  RunOptions options;
  options.station_name = "Benchmark station" + std::string(13, ' ');
  std::vector<double> times;
  try {
    for (int run = 0; run < 9; ++run) {
      const auto start = std::chrono::steady_clock::now();
      export_archive(folder, months, options);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  } catch (const RunError& error) {
    std::fprintf(stderr, "%s", format_report(error).c_str());
    return 1;
  }
  std::sort(times.begin(), times.end());
  // Of nine sorted times, index 4 has four on either side.
  std::printf("%.2f\n", times[times.size() / 2]);
  return 0;
}
