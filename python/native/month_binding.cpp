// saotables._native: the month as the program reads it, for the Python package. The inputs are
// read by the program's own reader into its month store, with the interpreter's lock released;
// the month's tables, pages and exports are made by the program's own functions. The package
// (python/saotables/) turns what this module returns into DataFrames.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/fitted_name.hpp"
#include "core/left_out_inputs.hpp"
#include "core/left_out_spool.hpp"
#include "core/month_in_hand.hpp"
#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "core/run_plan.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"
#include "export/characteristic_labels.hpp"
#include "export/month_description.hpp"
#include "export/record_value.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_tally.hpp"
#include "reading/archive_reading.hpp"
#include "reading/first_month_reading.hpp"
#include "reading/month_reading.hpp"
#include "report/output_file.hpp"
#include "report/table_page_writer.hpp"
#include "sao/sao_record.hpp"
#include "stats/month_tables.hpp"
#include "writing/month_writing.hpp"

namespace py = pybind11;

namespace saotables {

namespace {

// One month read from its inputs: the month in hand as the program writes it, and what the
// package shows of it. A struct of its own beside MonthInHand, for an archive's months keep
// their stores packed (most of a store is the blanks of soundings never filed) and no tables
// (77 KB): a month then takes some kilobytes instead of a store's 5 MB, and its store is
// unpacked, and its tables computed, for the pages, the exports and the frames while they are
// made. A month read alone keeps its store and its tables, computed once.
struct ReadMonth {
  MonthInHand in_hand;  // its store none while packed
  std::string packed;   // the store's bytes, deflated
  std::unique_ptr<const MonthTables> tables;  // none while packed
  MonthDescription description;
  std::array<std::int64_t, kDays + 1> lost_count{};  // the store's, for the notices
};

static_assert(std::is_trivially_copyable_v<MonthStore>);

// The store deflated twice: the first pass leaves the blanks of the soundings never filed as
// runs of like bytes, which the second folds again (a month of one sounding: 24 KB after the
// first, some 600 bytes after the second). The passes run as two streams one into the other,
// a block at a time, so that no store-sized buffer is ever taken.
constexpr std::size_t kPackBlock = 64 << 10;

struct Deflating {
  z_stream stream{};
  explicit Deflating(int level) {
    if (deflateInit(&stream, level) != Z_OK) throw std::bad_alloc();
  }
  ~Deflating() { deflateEnd(&stream); }
  Deflating(const Deflating&) = delete;
  Deflating& operator=(const Deflating&) = delete;
  // Deflates the bytes (with Z_FINISH: the end), handing each block out to `out`.
  template <typename Out>
  void pass(const Bytef* bytes, std::size_t size, int flush, Out&& out) {
    std::array<Bytef, kPackBlock> block;
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = block.data();
      stream.avail_out = block.size();
      const int status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) throw std::bad_alloc();
      out(block.data(), block.size() - stream.avail_out);
    } while (stream.avail_out == 0);  // else every byte is taken (with Z_FINISH: the end)
  }
};

std::string pack_store(const MonthStore& store) {
  std::string packed;
  Deflating first(1);
  Deflating second(6);
  const auto kept = [&packed](const Bytef* bytes, std::size_t size) {
    packed.append(reinterpret_cast<const char*>(bytes), size);
  };
  const auto into_second = [&](const Bytef* bytes, std::size_t size) {
    second.pass(bytes, size, Z_NO_FLUSH, kept);
  };
  first.pass(reinterpret_cast<const Bytef*>(&store), sizeof(MonthStore), Z_FINISH, into_second);
  second.pass(nullptr, 0, Z_FINISH, kept);
  packed.shrink_to_fit();  // a string of its own size
  return packed;
}

std::unique_ptr<MonthStore> unpack_store(const std::string& packed) {
  const auto damaged = [] { return std::invalid_argument("a damaged month"); };
  z_stream outer{};
  z_stream inner{};
  if (inflateInit(&outer) != Z_OK) throw std::bad_alloc();
  if (inflateInit(&inner) != Z_OK) {
    inflateEnd(&outer);
    throw std::bad_alloc();
  }
  struct Ending {
    z_stream& outer;
    z_stream& inner;
    ~Ending() { inflateEnd(&outer), inflateEnd(&inner); }
  } ending{outer, inner};
  auto store = std::make_unique<MonthStore>();
  inner.next_out = reinterpret_cast<Bytef*>(store.get());
  inner.avail_out = sizeof(MonthStore);
  outer.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  outer.avail_in = static_cast<uInt>(packed.size());
  std::array<Bytef, kPackBlock> block;
  int inner_status = Z_OK;
  while (inner_status == Z_OK) {
    outer.next_out = block.data();
    outer.avail_out = block.size();
    const int outer_status = inflate(&outer, Z_NO_FLUSH);
    if (outer_status != Z_OK && outer_status != Z_STREAM_END) throw damaged();
    inner.next_in = block.data();
    inner.avail_in = static_cast<uInt>(block.size() - outer.avail_out);
    if (inner.avail_in > 0) {
      inner_status = inflate(&inner, Z_NO_FLUSH);
      if (inner_status != Z_OK && inner_status != Z_STREAM_END) throw damaged();
    } else if (outer_status == Z_STREAM_END) {
      throw damaged();  // cut short
    }
  }
  if (inner.avail_out != 0) throw damaged();
  return store;
}

void put_away(ReadMonth& month) {
  month.packed = pack_store(*month.in_hand.store);
  month.in_hand.store.reset();
  month.tables.reset();
}

// The month's store, unpacked into `room` where it is put away.
const MonthStore& store_of(const ReadMonth& month, std::unique_ptr<MonthStore>& room) {
  if (month.in_hand.store) return *month.in_hand.store;
  room = unpack_store(month.packed);
  return *room;
}

// The month's tables, computed into `room` from its store where it is put away.
const MonthTables& tables_of(const ReadMonth& month, std::unique_ptr<const MonthTables>& room) {
  if (month.tables) return *month.tables;
  std::unique_ptr<MonthStore> store;
  room = compute_month_tables(store_of(month, store));
  return *room;
}

// Ctrl-C (or another signal with a Python handler that raises) ends a long reading: every so
// many records, before each block of the inputs read and before each folder listed (where no
// record comes: a gzip of blanks, a wide tag, a tree of empty folders), the interpreter runs its
// handlers, and what they raise ends the reading.
class SignalCheck {
 public:
  void after_record() {
    if (++unchecked_ < kRecordsBetweenChecks) return;
    check_now();
  }
  void check_now() {
    unchecked_ = 0;
    const py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }

 private:
  static constexpr std::uint32_t kRecordsBetweenChecks = 1024;
  std::uint32_t unchecked_ = 0;
};

// The inputs the names stand for, the interpreter's handlers run before each folder is listed
// (a tree of many folders without files gives no block and no record to look after).
MonthInputs open_package_inputs(const RunPlan& plan, SignalCheck& signals) {
  return open_month_inputs(
      plan.inputs, InputDash::file_name, plan.recursive,
      plan.keep_going ? FirstOpening::left_to_reading : FirstOpening::ends_the_run,
      [&signals] { signals.check_now(); });
}

// The month's description, from its store; its tables too, unless it is to be put away.
enum class Tables { kept, not_kept };
void complete(ReadMonth& month, Tables tables) {
  const MonthInHand& in_hand = month.in_hand;
  if (tables == Tables::kept) month.tables = compute_month_tables(*in_hand.store);
  month.description = describe_month(*in_hand.store, in_hand.options, in_hand.position.latitude,
                                     in_hand.position.longitude);
  for (int day = 1; day <= kDays; ++day) month.lost_count[day] = in_hand.store->lost_count[day];
}

// The plan of a run over the inputs as the package's call gives it: the names on the pages
// those given, as the command line takes them, the others those the data give.
RunPlan plan_of(const std::vector<std::string>& names, const std::optional<std::string>& station,
                const std::optional<std::string>& system, const std::vector<std::string>& codes) {
  RunPlan plan;
  plan.inputs = names;
  plan.record_values = true;  // Month.soundings
  for (const std::string& text : codes) {
    std::optional<StationCode> code = station_code(text);
    if (!code && (text == "NOCODE" || text == "nocode")) code = StationCode{};
    if (!code) throw py::value_error("code: '" + text + "' is no station code (five letters or digits, or NOCODE)");
    if (std::find(plan.codes.begin(), plan.codes.end(), *code) == plan.codes.end()) {
      plan.codes.push_back(*code);
    }
  }
  plan.station_given = station.has_value();
  plan.system_given = system.has_value();
  plan.options.station_name = fitted_name(station.value_or(""), kPageNameWidth);
  plan.options.system_name = fitted_name(system.value_or(""), kPageNameWidth);
  return plan;
}

// The inputs a reading left out (with keep_going): every one, and the line that counts them;
// and the notices of the first files that end inside a record (with or without keep_going).
struct InputsLeftOut {
  std::vector<LeftOutInput> every;
  LeftOutInputs counted;
  std::vector<std::string> cut_notices;
};

// As many cut files are named as an options run names.
constexpr std::size_t kCutNoticesShown = 10;

// How the package's reading treats its inputs, as an options run does (run/left_out_notices):
// a file plainly not SAO is refused with its own report; a file that ends inside a record is
// named; with keep_going an input that fails, or ends inside a record, is left out into
// `left_out`.
InputHandling package_input_handling(const RunPlan& plan, const MonthInputs& inputs,
                                     InputsLeftOut& left_out) {
  InputHandling handling;
  handling.foreign = ForeignFiles::refused;
  const auto add = [&left_out](const LeftOutInput& input) {
    left_out.every.push_back(input);
    add_left_out(left_out.counted, input);
  };
  handling.cut = [add, &inputs, &left_out, keep = plan.keep_going](std::size_t input, long line) {
    const std::string file = input_path(inputs, input);
    if (left_out.cut_notices.size() < kCutNoticesShown) {
      left_out.cut_notices.push_back(cut_notice(file, line));
    }
    if (keep) add({file, line, 0, 0, std::string(kCutReport)});
  };
  if (!plan.keep_going) return handling;
  handling.left_out = [add](std::size_t, const RunError& error) { add(left_out_input(error)); };
  return handling;
}

SoundingTally package_tally(const RunPlan& plan, Repeats repeats) {
  SoundingTally tally = make_sounding_tally(repeats, names_from_data(plan));
  if (plan.drop_repeats) tally.repeated_stamps = RepeatedStamps::dropped;
  return tally;
}

// The month of the first sounding with a usable time stamp, as an options run without a chosen
// month reads it. The soundings the filing leaves out are counted in the store, the repeated
// time stamps in `repeated`, the soundings of stations not chosen in `other_stations`, the
// inputs left out in `left_out`.
std::shared_ptr<ReadMonth> read_first_month(const RunPlan& plan, long long& repeated,
                                            std::uint64_t& other_stations,
                                            InputsLeftOut& left_out) {
  auto month = std::make_shared<ReadMonth>();
  const py::gil_scoped_release unlocked;
  month->in_hand = empty_month_in_hand(keeps_record_values(plan));
  SoundingTally tally = package_tally(plan, Repeats::counted);
  const auto record = std::make_unique<SaoRecord>();
  SignalCheck signals;
  MonthInputs inputs = open_package_inputs(plan, signals);
  FirstMonthStations stations;
  stations.run.chosen = plan.codes;
  InputHandling handling = package_input_handling(plan, inputs, left_out);
  handling.before_block = [&signals] { signals.check_now(); };
  read_first_month(inputs, GuardedOutput{}, *record, month->in_hand, tally,
                   [&](const SoundingFiling&, const MonthStore&) { signals.after_record(); },
                   &stations, handling);
  if (!has_sounding(*month->in_hand.store)) throw no_sounding_error(plan);
  refuse_two_stations(plan, stations.run, month->in_hand.month);
  const auto seen = stations.run.months.find(month->in_hand.month);
  if (seen != stations.run.months.end()) {
    const std::vector<StationCode> kept = kept_stations(stations.run, seen->second);
    if (!kept.empty()) month->in_hand.station = kept.front();
  }
  repeated = tally.repeated;
  other_stations = stations.other_stations;
  month->in_hand.options = page_options(plan, tally.names);
  complete(*month, Tables::kept);
  return month;
}

// The months of an archive, as runs with --each-month (every month with a filed sounding,
// oldest first) or --month (that one month) read them, and the soundings that went into no
// month.
struct ReadMonths {
  std::vector<std::shared_ptr<ReadMonth>> months;
  std::uint64_t other_months = 0;
  std::uint64_t unusable_stamps = 0;
  std::uint64_t other_stations = 0;
};

ReadMonths read_months(const RunPlan& plan, InputsLeftOut& left_out) {
  ReadMonths read;
  const py::gil_scoped_release unlocked;
  SoundingTally tally = package_tally(plan, Repeats::not_counted);
  SignalCheck signals;
  ArchiveCallbacks callbacks;
  callbacks.month = [&](MonthInHand handed) {
    auto month = std::make_shared<ReadMonth>();
    month->in_hand = std::move(handed);
    const bool one_of_many = plan.mode == RunMode::each_month;
    complete(*month, one_of_many ? Tables::not_kept : Tables::kept);
    if (one_of_many) put_away(*month);
    read.months.push_back(std::move(month));
  };
  callbacks.outcome = [&](const ArchiveOutcome&) { signals.after_record(); };
  callbacks.mixed = [&](YearMonth month, const std::vector<StationCode>& codes, bool run) {
    throw mixed_month_error(plan, month, codes, run);
  };
  MonthInputs inputs = open_package_inputs(plan, signals);
  callbacks.inputs = package_input_handling(plan, inputs, left_out);
  callbacks.inputs.before_block = [&signals] { signals.check_now(); };
  // Each month once, oldest first, the names of the data known; an archive's every station's.
  ArchivePlan archive{true};
  archive.by_station = plan.mode == RunMode::each_month;
  const ArchiveCounts counts =
      read_archive(inputs, GuardedOutput{}, plan, tally, archive, callbacks);
  if (read.months.empty()) throw no_sounding_error(plan);
  read.other_months = counts.other_months;
  read.unusable_stamps = counts.unusable_stamps;
  read.other_stations = counts.other_stations;
  return read;
}

// The inputs left out, for Python: (rows of file, line, column, error, report; None where the
// report names none), the line that counts them ("" for none), and the notices of the files
// that end inside a record.
py::tuple left_out_rows(const InputsLeftOut& left_out) {
  py::list rows;
  const auto or_none = [](long long number) -> py::object {
    if (number == 0) return py::none();
    return py::int_(number);
  };
  for (const LeftOutInput& input : left_out.every) {
    rows.append(py::make_tuple(input.file, or_none(input.line), or_none(input.column),
                               or_none(input.number), input.report));
  }
  py::list cuts;
  for (const std::string& notice : left_out.cut_notices) cuts.append(notice);
  return py::make_tuple(rows, left_out_summary(left_out.counted), cuts);
}

double physical(std::int32_t value, int decimals) {
  double divisor = 1.0;
  for (int i = 0; i < decimals; ++i) divisor *= 10.0;
  return value / divisor;  // both exact: the quotient is the decimal's nearest double
}

constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

py::object position(const std::optional<std::int64_t>& tenths) {
  if (!tenths) return py::none();
  return py::float_(physical(static_cast<std::int32_t>(*tenths), 1));
}

// Puts the object into a slot of an object array, in place of what the slot holds.
void set_object(PyObject*& slot, PyObject* object) {
  Py_INCREF(object);
  Py_XDECREF(slot);
  slot = object;
}

// The texts "/" + letter of the page's cells, each made once.
struct LetterTexts {
  std::array<py::object, 256> texts;
  PyObject* of(char letter) {
    py::object& text = texts[static_cast<unsigned char>(letter)];
    if (!text) text = py::str(std::string{'/', letter});
    return text.ptr();
  }
};

// Every day and hour of the page: day, hour, and per characteristic its value in its physical
// unit (NaN where the cell is blank) and the two characters after the value (NaN there, as
// pandas reads a missing text).
py::dict hourly_columns(const ReadMonth& month) {
  const auto& labels = characteristic_labels();
  LetterTexts letter_texts;
  const py::float_ blank(kBlank);
  std::unique_ptr<const MonthTables> room;
  const MonthTables& tables = tables_of(month, room);
  const int rows = tables.days * kHours;
  py::array_t<std::int64_t> days(rows), hours(rows);
  auto day_at = days.mutable_unchecked<1>();
  auto hour_at = hours.mutable_unchecked<1>();
  py::dict columns;
  for (int row = 0; row < rows; ++row) {
    day_at(row) = row / kHours + 1;
    hour_at(row) = row % kHours;
  }
  columns["day"] = days;
  columns["hour"] = hours;
  for (int k = 1; k <= kCharacteristics; ++k) {
    py::array_t<double> values(rows);
    auto value_at = values.mutable_unchecked<1>();
    py::array letters(py::dtype("O"), std::vector<py::ssize_t>{rows});
    auto* letter_at = static_cast<PyObject**>(letters.mutable_data());
    for (int row = 0; row < rows; ++row) {
      const DayCell& cell = tables.characteristics[k].cells[row / kHours + 1][row % kHours];
      value_at(row) = cell.shown ? physical(cell.value, labels[k].decimals) : kBlank;
      set_object(letter_at[row], cell.shown ? letter_texts.of(cell.letter) : blank.ptr());
    }
    columns[py::str(labels[k].name)] = values;
    columns[py::str(labels[k].name + "_letters")] = letters;
  }
  return columns;
}

// A row per characteristic and hour: the seven statistics in the physical unit (the count as
// it is), NaN where the hour's count gives no such statistic.
py::dict statistics_columns(const ReadMonth& month) {
  const auto& labels = characteristic_labels();
  std::unique_ptr<const MonthTables> room;
  const MonthTables& tables = tables_of(month, room);
  const int rows = kCharacteristics * kHours;
  py::list names(rows), units(rows);
  py::array_t<std::int64_t> hours(rows);
  auto hour_at = hours.mutable_unchecked<1>();
  for (int row = 0; row < rows; ++row) {
    const int k = row / kHours + 1;
    names[row] = py::str(labels[k].name);
    units[row] = py::str(labels[k].unit);
    hour_at(row) = row % kHours;
  }
  py::dict columns;
  columns["characteristic"] = names;
  columns["unit"] = units;
  columns["hour"] = hours;
  for (const StatisticsName& statistic : kStatisticsNames) {
    if (statistic.row == kCount) {
      py::array_t<std::int64_t> counts(rows);
      auto count_at = counts.mutable_unchecked<1>();
      for (int row = 0; row < rows; ++row) {
        const CharacteristicMonth& cells = tables.characteristics[row / kHours + 1];
        count_at(row) = statistic_at(cells, kCount, row % kHours).value_or(0);
      }
      columns[py::str(statistic.key)] = counts;
      continue;
    }
    py::array_t<double> values(rows);
    auto value_at = values.mutable_unchecked<1>();
    for (int row = 0; row < rows; ++row) {
      const int k = row / kHours + 1;
      const std::optional<std::int16_t> value =
          statistic_at(tables.characteristics[k], statistic.row, row % kHours);
      value_at(row) = value ? physical(*value, labels[k].decimals) : kBlank;
    }
    columns[py::str(statistic.key)] = values;
  }
  return columns;
}

// Every filed sounding in the order of its day: the day it is filed under, its time stamp's
// seconds after midnight of that day (negative for the last five minutes of the day before,
// which count for 00 UT), and per characteristic its value as the record gives it (NaN where it
// gives none), its value as filed (cut to the table unit, as the pages show it, NaN where
// none), both in the physical unit, and its letter (bytes, one per sounding).
py::dict sounding_columns(const ReadMonth& month) {
  const auto& labels = characteristic_labels();
  std::unique_ptr<MonthStore> room;
  const MonthStore& store = store_of(month, room);
  const int days = month.description.days;
  py::ssize_t rows = 0;
  for (int day = 1; day <= days; ++day) rows += store.sounding_count[day];
  py::array_t<std::int64_t> filed_days(rows), seconds(rows);
  auto day_at = filed_days.mutable_unchecked<1>();
  auto second_at = seconds.mutable_unchecked<1>();
  py::ssize_t row = 0;
  for (int day = 1; day <= days; ++day) {
    for (int n = 1; n <= store.sounding_count[day]; ++n, ++row) {
      const std::int32_t time = store.sounding_time[day][n];
      const std::int64_t hour = time / 10000;
      const std::int64_t minute = time / 100 % 100;
      std::int64_t second = hour * 3600 + minute * 60 + time % 100;
      if (hour == 23 && minute > 54) second -= 86400;  // filed under the next day
      day_at(row) = day;
      second_at(row) = second;
    }
  }
  py::dict columns;
  columns["day"] = filed_days;
  columns["seconds"] = seconds;
  for (int k = 1; k <= kCharacteristics; ++k) {
    py::array_t<double> measured(rows), values(rows);
    auto measured_at = measured.mutable_unchecked<1>();
    auto value_at = values.mutable_unchecked<1>();
    std::string letters(static_cast<std::size_t>(rows), ' ');
    row = 0;
    for (int day = 1; day <= days; ++day) {
      for (int n = 1; n <= store.sounding_count[day]; ++n, ++row) {
        const float given = store.record_values[day][n][k];
        measured_at(row) = std::isnan(given) ? kBlank : record_value_number(given);
        const std::int16_t value = store.values[k][day][n];
        value_at(row) = value == kNoValue ? kBlank : physical(value, labels[k].decimals);
        letters[static_cast<std::size_t>(row)] = store.letters[k][day][n];
      }
    }
    columns[py::str(labels[k].name)] = measured;
    columns[py::str(labels[k].name + "_table")] = values;
    columns[py::str(labels[k].name + "_letter")] = py::bytes(letters);
  }
  return columns;
}

// The fourteen pages as the program writes them into a file.
py::bytes table_pages(const ReadMonth& month) {
  std::string pages;
  {
    const py::gil_scoped_release unlocked;
    const int fd = ::memfd_create("saotables-pages", MFD_CLOEXEC);
    if (fd < 0) throw open_error(kErrorFileSystem, "pages");
    struct Closing {
      int fd;
      ~Closing() { ::close(fd); }
    } closing{fd};
    OutputFile output = make_output_file(fd, "pages", OutputDevice::file, nullptr);
    std::unique_ptr<MonthStore> room;
    std::unique_ptr<const MonthTables> tables_room;
    const MonthInHand& in_hand = month.in_hand;
    write_table_pages(output, store_of(month, room), tables_of(month, tables_room), in_hand.options,
                      in_hand.position.latitude, in_hand.position.longitude);
    flush_output_file(output);
    const off_t size = ::lseek(fd, 0, SEEK_CUR);
    pages.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < pages.size()) {
      const ssize_t got = ::pread(fd, pages.data() + done, pages.size() - done,
                                  static_cast<off_t>(done));
      if (got <= 0) throw make_error(kErrorNotOpenForReading, "READ", "pages", "pages");
      done += static_cast<std::size_t>(got);
    }
  }
  return py::bytes(pages);
}

// A row of Month.left_out_inputs: file, line, column, error, report (0 where none).
using LeftOutRow = std::tuple<std::string, long, long, int, std::string>;

// The month's exports, its left-out.csv listing `left_out`.
void export_files(const ReadMonth& month, const std::string& folder,
                  const std::vector<LeftOutRow>& left_out) {
  const py::gil_scoped_release unlocked;
  LeftOutSpool spool;
  for (const auto& [file, line, column, number, report] : left_out) {
    keep_left_out(spool, {file, line, column, number, report});
  }
  const LeftOutRows rows{&spool, LeftOutRows::Of::run, {}};
  if (month.in_hand.store) {
    write_month_exports(month.in_hand, folder, rows);
    return;
  }
  const MonthInHand& in_hand = month.in_hand;
  write_month_exports({in_hand.month, unpack_store(month.packed), in_hand.position,
                       in_hand.options, in_hand.station},
                      folder, rows);
}

py::dict description_of(const ReadMonth& month) {
  const MonthDescription& description = month.description;
  py::dict about;
  about["year"] = description.year;
  about["month"] = description.month;
  about["days"] = description.days;
  about["station"] = description.station;
  about["system"] = description.system;
  about["station_code"] = month.in_hand.station.empty()
                              ? py::object(py::none())
                              : py::object(py::str(station_code_text(month.in_hand.station)));
  about["latitude"] = position(description.latitude_tenths);
  about["longitude"] = position(description.longitude_tenths);
  py::list filed;
  py::dict crowded;
  for (int day = 1; day <= description.days; ++day) {
    filed.append(description.soundings_filed[day]);
    if (month.lost_count[day] > 0) crowded[py::int_(day)] = month.lost_count[day];
  }
  about["soundings_filed"] = filed;
  about["crowded_days"] = crowded;
  about["mixed_months"] = description.left_out.mixed_months;
  about["unusable_time_stamps"] = description.left_out.unusable_time_stamps;
  about["past_last_day"] = description.left_out.past_last_day;
  return about;
}

// The characteristics in page order: name, physical unit, the page's unit and its decimals.
py::list characteristics() {
  py::list list;
  const auto& labels = characteristic_labels();
  for (int k = 1; k <= kCharacteristics; ++k) {
    list.append(py::make_tuple(labels[k].name, labels[k].unit, labels[k].table_unit,
                               labels[k].decimals));
  }
  return list;
}

// A month travels to another process of the same build (a pickle, as a cluster's workers send
// their results) as its packed store and the names and position the pages take.
py::tuple month_state(const ReadMonth& month) {
  const MonthInHand& in_hand = month.in_hand;
  std::string packed = in_hand.store ? pack_store(*in_hand.store) : month.packed;
  return py::make_tuple(SAOTABLES_VERSION, sizeof(MonthStore), py::bytes(packed),
                        py::bytes(in_hand.options.station_name),
                        py::bytes(in_hand.options.system_name), in_hand.position.latitude,
                        in_hand.position.longitude,
                        py::bytes(in_hand.station.letters.data(), kStationCodeLength));
}

std::shared_ptr<ReadMonth> month_from_state(const py::tuple& state) {
  if (state.size() != 8 || state[0].cast<std::string>() != SAOTABLES_VERSION ||
      state[1].cast<std::size_t>() != sizeof(MonthStore)) {
    throw std::invalid_argument("a month of another build of saotables");
  }
  auto month = std::make_shared<ReadMonth>();
  MonthInHand& in_hand = month->in_hand;
  in_hand.store = unpack_store(state[2].cast<std::string>());
  in_hand.month = {in_hand.store->run_year, in_hand.store->run_month};
  in_hand.options.station_name = state[3].cast<std::string>();
  in_hand.options.system_name = state[4].cast<std::string>();
  in_hand.position = {state[5].cast<float>(), state[6].cast<float>()};
  const std::string code = state[7].cast<std::string>();
  std::copy_n(code.begin(), std::min(code.size(), kStationCodeLength), in_hand.station.letters.begin());
  complete(*month, Tables::not_kept);
  put_away(*month);
  return month;
}

// A run-time error as the package raises it (saotables._errors.raised_error builds it).
void raise_run_error(const RunError& error) {
  const py::object build = py::module_::import("saotables._errors").attr("raised_error");
  // Names of files need not be UTF-8: the package decodes them as the file system's.
  const py::object raised =
      build(error.number, error.operation, py::bytes(error.file), py::bytes(error.location),
            py::bytes(error.message), py::bytes(format_report(error)));
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
}

// The module's readings, as the package calls them: the reading's choices, then the month or
// the months read, and the inputs left out.
struct ReadingChoices {
  bool recursive = false;
  bool keep_going = false;
  bool drop_repeats = false;
};

void take_choices(RunPlan& plan, const ReadingChoices& choices) {
  plan.recursive = choices.recursive;
  plan.keep_going = choices.keep_going;
  plan.drop_repeats = choices.drop_repeats;
}

py::tuple read_first_month_call(const std::vector<std::string>& names,
                                const std::optional<std::string>& station,
                                const std::optional<std::string>& system, bool recursive,
                                const std::vector<std::string>& codes, bool keep_going,
                                bool drop_repeats) {
  long long repeated = 0;
  std::uint64_t other_stations = 0;
  RunPlan plan = plan_of(names, station, system, codes);
  take_choices(plan, {recursive, keep_going, drop_repeats});
  InputsLeftOut left_out;
  std::shared_ptr<ReadMonth> month = read_first_month(plan, repeated, other_stations, left_out);
  return py::make_tuple(month, repeated, other_stations, left_out_rows(left_out));
}

py::tuple read_months_call(const std::vector<std::string>& names,
                           const std::optional<std::string>& station,
                           const std::optional<std::string>& system,
                           const std::optional<std::pair<int, int>>& month, bool recursive,
                           const std::vector<std::string>& codes, bool keep_going,
                           bool drop_repeats) {
  RunPlan plan = plan_of(names, station, system, codes);
  plan.mode = month ? RunMode::chosen_month : RunMode::each_month;
  if (month) {
    plan.month = {static_cast<std::int16_t>(month->first),
                  static_cast<std::int16_t>(month->second)};
  }
  take_choices(plan, {recursive, keep_going, drop_repeats});
  InputsLeftOut left_out;
  ReadMonths read = read_months(plan, left_out);
  return py::make_tuple(read.months, read.other_months, read.unusable_stamps,
                        read.other_stations, left_out_rows(left_out));
}

}  // namespace

}  // namespace saotables

PYBIND11_MODULE(_native, module) {
  using namespace saotables;
  module.doc() = "The program's reader, month store, tables, pages and exports.";
  module.attr("version") = SAOTABLES_VERSION;
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const RunError& error) {
      raise_run_error(error);
    }
  });
  py::class_<ReadMonth, std::shared_ptr<ReadMonth>>(module, "ReadMonth")
      .def("description", &description_of)
      .def("hourly_columns", &hourly_columns)
      .def("statistics_columns", &statistics_columns)
      .def("sounding_columns", &sounding_columns)
      .def("table_pages", &table_pages)
      .def("export", &export_files, py::arg("folder"), py::arg("left_out"))
      .def(py::pickle(&month_state, &month_from_state));
  module.def(
      "read_first_month", &read_first_month_call,
      py::arg("names"), py::arg("station"), py::arg("system"), py::arg("recursive"),
      py::arg("codes"), py::arg("keep_going"), py::arg("drop_repeats"));
  module.def(
      "read_months", &read_months_call,
      py::arg("names"), py::arg("station"), py::arg("system"), py::arg("month"),
      py::arg("recursive"), py::arg("codes"), py::arg("keep_going"), py::arg("drop_repeats"));
  module.def("characteristics", &characteristics);
  module.def("statistics_keys", [] {
    py::list keys;
    for (const StatisticsName& statistic : kStatisticsNames) keys.append(statistic.key);
    return keys;
  });
}
