/*
 * Takes the months of a run one by one, chooses the file and export folder of each, writes them,
 * and at the end writes the overviews that cover them all. A month passes from write() through
 * hand_on() to write_now(), held back by one month on the way when its page links to its
 * neighbours. Without a shared output, write_now() runs beside the reading, so the links and the
 * record of written months each have a mutex. finish() has to come before write_overview(), which
 * takes no lock and moves the collected overviews away.
 */
#include "writing/archive_outputs.hpp"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "export/archive_export.hpp"
#include "export/export_folder.hpp"
#include "export/left_out_export.hpp"
#include "export/month_export.hpp"
#include "export/network_export.hpp"
#include "export/text_escape.hpp"
#include "writing/month_writing.hpp"
#include "writing/name_template.hpp"
#include "writing/output_opening.hpp"

namespace saotables {

// Leaves either output_ or writer_ set: one output shared by the run is written in the calling
// thread, while months with files of their own go through writer_. Only a run of each month to a
// named template has no output_.
ArchiveOutputs::ArchiveOutputs(const RunPlan& plan, MonthInputs& inputs, int output_fd,
                               Console& pages, Console& notices, const LeftOutSpool* left_out)
    : plan_(plan),
      pages_(pages),
      left_out_(left_out),
      files_guard_(inputs, plan.output_name,
                   plan.mode == RunMode::each_month && template_fields(plan.output_name).station),
      by_station_(plan.mode == RunMode::each_month && template_fields(plan.output_name).station),
      overview_kept_(plan.mode == RunMode::each_month && !plan.export_folder.empty()) {
  if (is_standard_stream(plan.output_name)) {
    output_ = standard_output_file(output_fd, pages);
    refuse_guarded_input(inputs.fd, guard_of(*output_));
  } else if (plan.mode != RunMode::each_month) {
    DeviceNames devices = DeviceNames::recognised;
    if (plan.output_folders == OutputFolders::made) {  // a chosen month's, from a template
      output_folders_.emplace(make_folders_of_file(plan.output_name));
      devices = DeviceNames::never;
    }
    output_ = open_output_file(plan.output_name, pages, inputs.fd, devices);
  }
  if (overview_kept_) statistics_.open();
  if (plan.mode == RunMode::each_month) {
    if (!plan.export_folder.empty()) {
      export_folders_.emplace(make_export_folder(plan.export_folder));
      locks_.lock(plan.export_folder, notices);
    }
    // With a shared output in this mode, the output name is the standard stream and has no
    // template folder to lock.
    if (!output_) locks_.lock(template_folder(plan.output_name), notices);
  }
  if (output_) {
    guard_ = guard_of(*output_);
  } else {
    // Months written into files of their own are written beside the reading.
    writer_.emplace([this](const MonthInHand& month) { write_now(month); });
  }
}

// The writer's function uses this object's other members, so the writer goes before any of them is
// destroyed, whatever order they are declared in.
ArchiveOutputs::~ArchiveOutputs() { writer_.reset(); }

std::string ArchiveOutputs::station_folder(const StationCode& station) const {
  return by_station_ ? plan_.export_folder + "/" + station_code_text(station) : plan_.export_folder;
}

// An empty export folder comes back empty; joined with a station or month it would turn into a
// path that looks real.
std::string ArchiveOutputs::export_folder_of(YearMonth month, const StationCode& station) const {
  // A chosen month's export goes into the folder itself.
  if (plan_.mode != RunMode::each_month || plan_.export_folder.empty()) {
    return plan_.export_folder;
  }
  return month_export_folder(station_folder(station), month);
}

std::string ArchiveOutputs::output_name_of(YearMonth month, const StationCode& station) const {
  return fill_output_template(plan_.output_name, month, station_code_text(station));
}

// Refuses a month whose output name already belongs to another month, or whose output or export
// files would fall on an input. Unless the template names the station, the station passed on is
// the blank code, so a month shared by several stations counts as one.
void ArchiveOutputs::check(YearMonth month, const StationCode& station) {
  if (!output_) {
    const std::string name = output_name_of(month, station);
    files_guard_.refuse_second_month(name, month, page_key(station, month).first);
    files_guard_.refuse_input(name);
  }
  if (!plan_.export_folder.empty()) {
    const std::string folder = export_folder_of(month, station);
    for (const std::string& file : export_file_names()) {
      files_guard_.refuse_input(export_path(folder, file));
    }
  }
}

bool ArchiveOutputs::pages_lead_on() const {
  return plan_.mode == RunMode::each_month && !plan_.export_folder.empty();
}

// The key under which links and written months are filed. Where the template names no station the
// code is blank, so every station's soundings of a month meet in one entry.
ArchiveOutputs::PageKey ArchiveOutputs::page_key(const StationCode& station,
                                                 YearMonth month) const {
  return {by_station_ ? station : StationCode{}, month};
}

// Looks on the disk, so a page left in the folder by an earlier run counts as well.
bool ArchiveOutputs::page_present(const PageKey& page) const {
  const std::string folder = export_folder_of(page.second, page.first);
  return ::access(export_path(folder, "index.html").c_str(), F_OK) == 0;
}

// Works out the links to the months before and after, then hands the month on. A neighbour is
// linked only if its page is certain to be there: with March in hand and May coming, April gets a
// link only if it was handed on earlier or its page is on the disk.
void ArchiveOutputs::hand_on_leading(MonthInHand month, std::optional<PageKey> coming) {
  const PageKey page = page_key(month.station, month.month);
  const auto known = [&](YearMonth other) {
    const PageKey key{page.first, other};
    // handed_on_ is asked besides the disk because the writer may not have got to that page yet.
    return coming == key ||
           std::find(handed_on_.begin(), handed_on_.end(), key) != handed_on_.end() ||
           page_present(key);
  };
  MonthPageLinks links;
  links.overview = "../index.html";
  const YearMonth before = previous_month(month.month);
  const YearMonth after = next_month(month.month);
  if (known(before)) {
    links.before_name = year_month_text(before);
    links.before = "../" + links.before_name + "/index.html";
  }
  if (known(after)) {
    links.after_name = year_month_text(after);
    links.after = "../" + links.after_name + "/index.html";
  }
  handed_on_.push_back(page);
  {
    // Stored before the month is handed on, since write_now() may look the links up in the
    // writer's thread straight away.
    const std::lock_guard<std::mutex> lock(links_mutex_);
    links_[page] = std::move(links);
  }
  hand_on(std::move(month));
}

// Writes one month with its export and records it. If anything throws, note_written() is not
// reached and the month does not count as written.
void ArchiveOutputs::write_now(const MonthInHand& month) {
  const std::string export_folder = export_folder_of(month.month, month.station);
  // Taken before the writing starts: rows that are added meanwhile lie beyond this mark, so
  // complete_left_out_lists() writes the list again instead of missing them.
  const std::uint64_t left_out_seen = left_out_end(month.left_out);
  MonthPageLinks links;
  {
    const std::lock_guard<std::mutex> lock(links_mutex_);
    const auto found = links_.find(page_key(month.station, month.month));
    if (found != links_.end()) links = found->second;
  }
  MonthOverview overview;
  if (output_) {
    overview = write_month(month, *output_, export_folder,
                           plan_.mode == RunMode::each_month ? MoreMonths::follow
                                                             : MoreMonths::none,
                           links, keeping_of(month));
  } else {
    const std::string name = output_name_of(month.month, month.station);
    MadeFolders folders = make_folders_of_file(name);
    files_guard_.refuse_same_file(name, month.month, page_key(month.station, month.month).first);
    OutputFile file = open_output_file(name, pages_, -1, DeviceNames::never);
    try {
      overview = write_month(month, file, export_folder, MoreMonths::none, links,
                             keeping_of(month));
    } catch (...) {
      abandon_output_file(file);
      throw;
    }
    keep_folders_in_use(folders);  // those it passes through only go
  }
  note_written(month, overview, left_out_seen);
}

// Makes the month's entry before it is handed on. The larger count stays, so handing on a month
// again with fewer soundings does not lower what was read.
void ArchiveOutputs::note_handed(const PageKey& page, std::uint64_t soundings) {
  const std::lock_guard<std::mutex> lock(written_mutex_);
  WrittenMonth* at = written_.add({page}).first;
  at->soundings_read = std::max(at->soundings_read, static_cast<std::uint32_t>(soundings));
}

// Remembers the running count of the month being filed into and enters it only when filing moves
// to another page, which spares a lock for each sounding. If March was written with 100 soundings
// and its count reaches 102 before April begins, March then has 102 read against 100 written. A
// month not yet handed on has no entry and is passed over.
void ArchiveOutputs::note_filed(const StationCode& station, YearMonth month,
                                std::uint64_t soundings) {
  const PageKey page = page_key(station, month);
  if (last_filed_ && *last_filed_ != page) {
    const std::lock_guard<std::mutex> lock(written_mutex_);
    if (WrittenMonth* at = written_.find(*last_filed_)) {
      at->soundings_read =
          std::max(at->soundings_read, static_cast<std::uint32_t>(last_filed_soundings_));
    }
  }
  last_filed_ = page;
  last_filed_soundings_ = soundings;
}

// Says where the month's statistics are kept. A month written before gets its earlier slot again;
// this works because note_written() changes the entry only after the writing.
OverviewKeeping ArchiveOutputs::keeping_of(const MonthInHand& month) {
  if (!overview_kept_) return {};
  const std::lock_guard<std::mutex> lock(written_mutex_);
  const PageKey page = page_key(month.station, month.month);
  const WrittenMonth* at = written_.find(page);
  const ExportedMonth* exported = exported_.find(page);
  if (at == nullptr || at->soundings_written == 0 || exported == nullptr) return {&statistics_};
  return {&statistics_, overviews_[at->station][exported->overview].slot};  // written again
}

void ArchiveOutputs::note_written(const MonthInHand& month, const MonthOverview& overview,
                                  std::uint64_t left_out_seen) {
  const std::lock_guard<std::mutex> lock(written_mutex_);
  const PageKey page = page_key(month.station, month.month);
  WrittenMonth* at = written_.find(page);
  if (at == nullptr) return;
  ExportedMonth* exported = nullptr;
  if (!plan_.export_folder.empty()) {
    exported = exported_.add({page}).first;
    exported->left_out_seen = left_out_seen;
  }
  const bool again = at->soundings_written > 0;
  // At least 1, because 0 marks a month that has not been written.
  at->soundings_written = std::max<std::uint32_t>(1, soundings_of(*month.store));
  if (overview_kept_) positions_[month.station] = month.position;
  // A second writing leaves months_written_ alone, so that counts months and not writings.
  // exported is set here, as overview_kept_ implies an export folder.
  if (again) {
    // Written again (its soundings came again later): its overview replaces the first one.
    if (overview_kept_) overviews_[at->station][exported->overview] = overview;
    return;
  }
  at->station = month.station;
  if (overview_kept_) {
    OverviewMonths& station = overviews_[month.station];
    // The index the new overview is about to get, 2 for a station's third month. It holds only
    // while the list keeps its order of writing.
    exported->overview = static_cast<std::uint32_t>(station.size());
    station.push_back(overview);
    const auto named = station_names_.try_emplace(month.station, month.options).first;
    // A blank station name gives way to the options of a later month; the first name that is not
    // blank stays.
    if (named->second.station_name.find_first_not_of(' ') == std::string::npos) {
      named->second = month.options;
    }
  }
  ++months_written_;
}

LeftOutRows ArchiveOutputs::month_left_out(YearMonth month, const StationCode& station) const {
  if (plan_.mode != RunMode::each_month) return {left_out_, LeftOutRows::Of::run, {}};
  return {left_out_, LeftOutRows::Of::month, {month, by_station_ ? station : StationCode{}}};
}

// Depends on how many stations have an overview by now, so it is asked only after all months are
// written. With a single station, the rows of the whole run are its own list.
LeftOutRows ArchiveOutputs::station_left_out(const StationCode& station) const {
  if (overviews_.size() < 2) return {left_out_, LeftOutRows::Of::run, {}};
  return {left_out_, LeftOutRows::Of::station, {{}, station}};
}

void ArchiveOutputs::write(MonthInHand month) {
  // Has to come before the month is handed on: note_written() ignores a month that has no entry.
  note_handed(page_key(month.station, month.month), soundings_of(*month.store));
  month.left_out = month_left_out(month.month, month.station);
  if (!pages_lead_on()) {
    hand_on(std::move(month));
    return;
  }
  // Each month waits here until the next one arrives, which tells its page what follows. January
  // is held, February's arrival sends January on with February as the coming month, and finish()
  // sends February on with none.
  std::optional<MonthInHand> before = std::exchange(held_, std::move(month));
  if (before) hand_on_leading(std::move(*before), page_key(held_->station, held_->month));
}

void ArchiveOutputs::hand_on(MonthInHand month) {
  if (writer_) {
    writer_->hand_over(std::move(month));
  } else {
    write_now(month);
  }
}

// The order matters: the held month goes to the writer, the writer finishes, and only then are the
// left-out lists compared with what each month had seen. A shared output that takes many months is
// committed once, after the last, and only if at least one was written.
void ArchiveOutputs::finish() {
  if (held_) {
    std::optional<MonthInHand> last = std::exchange(held_, std::nullopt);
    hand_on_leading(std::move(*last), std::nullopt);
  }
  if (writer_) writer_->finish();
  complete_left_out_lists();
  if (months_written_ > 0 && plan_.mode == RunMode::each_month && output_) {
    commit_output_file(*output_);
  }
}

// A month written before an input that gave soundings of it was left out (the input failed
// further on) has its list written again, whole.
void ArchiveOutputs::complete_left_out_lists() {
  if (left_out_ == nullptr || plan_.export_folder.empty()) return;
  const std::lock_guard<std::mutex> lock(written_mutex_);
  for (const WrittenMonth& written : written_.in_order()) {
    const ExportedMonth* exported = exported_.find(written.page);
    if (written.soundings_written == 0 || exported == nullptr) continue;  // not written
    const LeftOutRows rows = month_left_out(written.page.second, written.page.first);
    // The rows have grown since the mark taken when the month was written.
    if (left_out_end(rows) > exported->left_out_seen) {
      export_left_out(export_folder_of(written.page.second, written.station), rows);
    }
  }
}

// Marks the folders as in use last of all, so an overview that fails to be written leaves that
// step undone.
void ArchiveOutputs::write_overview(const RunOptions& names) {
  if (output_folders_) keep_folders_in_use(*output_folders_);
  if (overview_kept_) write_overviews(names);
  if (export_folders_) keep_folders_in_use(*export_folders_);
}

void ArchiveOutputs::write_overviews(const RunOptions& names) {
  const auto by_month = [](const MonthOverview& a, const MonthOverview& b) {
    return a.month < b.month;
  };
  if (by_station_) {
    for (auto& [station, months] : overviews_) {
      // Months stand in the order they were written, which need not be the calendar's. Sorting
      // breaks the indexes note_written() stored, so no month may be written after this.
      std::sort(months.begin(), months.end(), by_month);
      export_archive(station_folder(station), months, station_names_.at(station),
                     {station_left_out(station), plan_.drop_repeats});
    }
    // Comes after the stations' own overviews because it moves their months away.
    if (overviews_.size() > 1) write_network_overview();
    return;
  }
  // One overview of every month, each of them one station's: the stations' months moved
  // into one, each station's let go as it is taken.
  OverviewMonths months;
  if (overviews_.size() == 1) {
    months = std::move(overviews_.begin()->second);
  } else {
    for (auto& [station, station_months] : overviews_) {
      for (const MonthOverview& month : station_months) months.push_back(month);
      // An empty list put in its place frees the station's memory at once, so the months are not
      // all held twice.
      station_months = OverviewMonths();
    }
  }
  std::sort(months.begin(), months.end(), by_month);
  export_archive(plan_.export_folder, months, names,
                 {{left_out_, LeftOutRows::Of::run, {}}, plan_.drop_repeats});
}

// The stations' months move into the network's overview, their last use.
void ArchiveOutputs::write_network_overview() {
  std::vector<NetworkStation> stations;
  for (auto& [code, months] : overviews_) {
    NetworkStation& station = stations.emplace_back();
    station.code = station_code_text(code);
    const RunOptions& names = station_names_.at(code);
    station.station = display_name(names.station_name);
    station.system = display_name(names.system_name);
    // at() finds an entry for each station here, since note_written() files the position and the
    // names along with the overview.
    station.latitude = positions_.at(code).latitude;
    station.longitude = positions_.at(code).longitude;
    station.months = std::move(months);
  }
  export_network(plan_.export_folder, stations, {left_out_, LeftOutRows::Of::run, {}});
}

// Tells which month files lack soundings that were read after they were written, for the user.
// Empty when the months share one output or none was written.
std::string ArchiveOutputs::months_left(bool reading_done) {
  if (output_) return "";
  // A blank page differs from any real one, so this call enters the count still waiting in
  // last_filed_soundings_.
  if (last_filed_) note_filed({}, {}, 0);  // the last month filed into, noted
  const std::lock_guard<std::mutex> lock(written_mutex_);
  std::vector<std::string> incomplete;
  std::size_t written = 0;
  for (const WrittenMonth& month : written_.in_order()) {
    if (month.soundings_written == 0) continue;
    ++written;
    if (month.soundings_read > month.soundings_written) {
      incomplete.push_back(output_name_of(month.page.second, month.station));
    }
  }
  if (written == 0) return "";
  if (incomplete.empty()) {
    std::string line = written == 1 ? "The month file written is whole"
                                    : "The " + std::to_string(written) +
                                          " month files written are whole";
    return line + (reading_done ? "." : " as far as the inputs were read.");
  }
  // With 15 incomplete files, 12 are named and the line goes on with "and 3 more".
  constexpr std::size_t kNamed = 12;
  std::string line = "Month files left incomplete (soundings of theirs were read after they "
                     "were written): ";
  for (std::size_t i = 0; i < incomplete.size() && i < kNamed; ++i) {
    if (i > 0) line += ", ";
    line += incomplete[i];
  }
  if (incomplete.size() > kNamed) {
    line += " and " + std::to_string(incomplete.size() - kNamed) + " more";
  }
  const std::size_t others = written - incomplete.size();
  if (others > 0) {
    line += "; the " + std::to_string(others) + " other" + (others == 1 ? "" : "s") +
            " written " + (others == 1 ? "is" : "are") + " whole as far as the inputs were read";
  }
  return line + ".";
}

// Drops the held month unwritten, so it reaches neither the writer nor the shared output.
void ArchiveOutputs::abandon() {
  held_.reset();
  writer_.reset();  // the month being written is finished first
  if (output_) abandon_output_file(*output_);
}

}  // namespace saotables
