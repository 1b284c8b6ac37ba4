// The outputs of a run over chosen months (RunMode::chosen_month, RunMode::each_month): the
// pages go to the file the output name (or its template) names, or one month after another,
// oldest first, to standard output. With RunMode::each_month a month is written once it is
// complete, into files of its own beside the reading, and an export folder takes each month
// into DIR/YYYY-MM and the archive's overview into DIR at the end; with {station} in the
// template, each station's into DIR/CODE/YYYY-MM and its overview into DIR/CODE, and, over
// more than one station, the network's overview into DIR.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/left_out_spool.hpp"
#include "core/month_in_hand.hpp"
#include "core/run_plan.hpp"
#include "core/sorted_table.hpp"
#include "export/archive_overview.hpp"
#include "export/export_folder.hpp"
#include "export/html_report.hpp"
#include "export/overview_months.hpp"
#include "input/month_inputs.hpp"
#include "report/console.hpp"
#include "report/output_file.hpp"
#include "writing/folder_lock.hpp"
#include "writing/month_writer.hpp"
#include "writing/month_writing.hpp"
#include "writing/overview_statistics.hpp"
#include "writing/output_guard.hpp"

namespace saotables {

class ArchiveOutputs {
 public:
  // Opens the run's one output where it has one (standard output, or a chosen month's file,
  // before the reading as every run's output is); with a template each month's file is made as
  // the month comes. `inputs` has its first input open. With RunMode::each_month the export
  // folder (made where it is missing) and the template's folder are locked for the run: a
  // second run writing into them waits, saying so on `notices`. The exports' left-out.csv
  // files list the inputs `left_out` keeps (none: none was left out): each month's those that
  // gave soundings of it, where the run writes every month; a chosen month's, the archive's
  // and the network's all of them, and a station's in a network its own.
  ArchiveOutputs(const RunPlan& plan, MonthInputs& inputs, int output_fd, Console& pages,
                 Console& notices, const LeftOutSpool* left_out = nullptr);
  ArchiveOutputs(const ArchiveOutputs&) = delete;
  ArchiveOutputs& operator=(const ArchiveOutputs&) = delete;
  ~ArchiveOutputs();

  // The files written, as the inputs must not be them.
  const GuardedOutput& guard() const { return guard_; }
  // Whether the months are all handed on at the end, oldest first (standard output).
  bool all_at_end() const { return plan_.mode == RunMode::each_month && output_.has_value(); }
  // Whether each station's months are written apart ({station} in the template).
  bool by_station() const { return by_station_; }
  // Whether the months go to one output, which takes one station's.
  bool one_output() const { return output_.has_value(); }

  // F6413 when the month's files are an input, or another month's file.
  void check(YearMonth month, const StationCode& station);
  // Writes the month: beside the reading into files of its own, else now.
  void write(MonthInHand month);
  // The months written, each counted once however often it was written again.
  std::uint32_t months_written() const { return months_written_; }
  // After each sounding filed into a month's store (the station's where each station's months
  // are apart): the soundings the store now holds, as soundings_of counts them.
  void note_filed(const StationCode& station, YearMonth month, std::uint64_t soundings);
  // After a failure, once abandoned, where each month has a file of its own: the line that
  // names the month files written before the failure that are known to be incomplete
  // (soundings of theirs were read after they were written), or that says the months written
  // are whole (as far as the inputs were read, unless `reading_done`); "" for none written.
  std::string months_left(bool reading_done);

  // After the reading: waits for the months being written, then commits the run's one output
  // where a month was written into it.
  void finish();
  // Then keeps the folders made for the one output, and writes the archive's overview, with
  // these names, where it has one.
  void write_overview(const RunOptions& names);
  // After a failure: the month being written is finished first, the one output abandoned.
  void abandon();

 private:
  void write_now(const MonthInHand& month);
  std::string export_folder_of(YearMonth month, const StationCode& station) const;
  std::string station_folder(const StationCode& station) const;
  std::string output_name_of(YearMonth month, const StationCode& station) const;
  // A month's page and its neighbours': the station's where each station has its folder.
  using PageKey = std::pair<StationCode, YearMonth>;
  PageKey page_key(const StationCode& station, YearMonth month) const;
  void hand_on(MonthInHand month);
  void hand_on_leading(MonthInHand month, std::optional<PageKey> coming);
  bool pages_lead_on() const;
  LeftOutRows month_left_out(YearMonth month, const StationCode& station) const;
  LeftOutRows station_left_out(const StationCode& station) const;
  bool page_present(const PageKey& page) const;
  void write_overviews(const RunOptions& names);
  void write_network_overview();
  void note_written(const MonthInHand& month, const MonthOverview& overview,
                    std::uint64_t left_out_seen);
  void note_handed(const PageKey& page, std::uint64_t soundings);
  void complete_left_out_lists();
  OverviewKeeping keeping_of(const MonthInHand& month);

  const RunPlan& plan_;
  Console& pages_;
  const LeftOutSpool* left_out_ = nullptr;
  std::optional<OutputFile> output_;
  std::optional<MadeFolders> output_folders_;
  std::optional<MadeFolders> export_folders_;
  FolderLocks locks_;
  GuardedOutput guard_;
  MonthFilesGuard files_guard_;
  bool by_station_ = false;
  // What the archive's overview keeps of each month, where the run has one, and the months'
  // whole statistics, on disk.
  bool overview_kept_ = false;
  StatisticsOnDisk statistics_;
  // Each station's months for its overview, and the names of its first named month.
  std::map<StationCode, OverviewMonths> overviews_;
  std::map<StationCode, RunOptions> station_names_;
  std::map<StationCode, StationPosition> positions_;  // as each station's last month gave them
  // The months handed on to be written, in the order of their page keys, 24 bytes each: the
  // station the month was first written for, and its soundings (soundings_of) in the file
  // written last (0: none yet) and as read.
  struct WrittenMonth {
    PageKey page{};
    StationCode station{};
    std::uint32_t soundings_written = 0;
    std::uint32_t soundings_read = 0;
  };
  static PageKey page_of(const WrittenMonth& month) { return month.page; }
  // With an export, besides: where the month's overview is among its station's, and what its
  // list of inputs left out held when it was last written.
  struct ExportedMonth {
    PageKey page{};
    std::uint32_t overview = 0;
    std::uint64_t left_out_seen = 0;  // left_out_end of its list
  };
  static PageKey exported_page(const ExportedMonth& month) { return month.page; }
  std::mutex written_mutex_;  // written_ and exported_ are changed by the reading and the writing
  SortedTable<WrittenMonth, page_of> written_;
  SortedTable<ExportedMonth, exported_page> exported_;
  // The month of the last sounding filed, and its store's soundings then (noted in written_
  // when the reading moves to another month, and at the end).
  std::optional<PageKey> last_filed_;
  std::uint64_t last_filed_soundings_ = 0;
  std::atomic<std::uint32_t> months_written_{0};
  // With an export over every month, each month's page leads to the months before and after
  // it: a month is held back until the next one comes (or the reading ends), so that its page
  // knows whether that one is the month after.
  std::optional<MonthInHand> held_;
  std::vector<PageKey> handed_on_;  // the months handed on so far
  std::mutex links_mutex_;          // links_ is read where the months are written
  std::map<PageKey, MonthPageLinks> links_;
  std::optional<MonthWriter> writer_;  // last: stopped before the rest goes
};

}  // namespace saotables
