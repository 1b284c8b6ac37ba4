// Every input a run left out, kept for the left-out.csv files of its exports: in a file of no
// name in $TMPDIR (gone with the run), so that a million of them cost a few bytes of memory
// for each month they gave soundings of, not for each of them. Each input is kept with the
// months it gave soundings of before it failed, so that a month's list holds its own.
// Appended to by the reading, read by the writing of months beside it: both may go at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/left_out_inputs.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"

namespace saotables {

// A station's month, as a run writes it apart: the station empty where the run keeps its
// stations together.
struct LeftOutMonth {
  YearMonth month;
  StationCode station;
  friend constexpr auto operator<=>(const LeftOutMonth&, const LeftOutMonth&) = default;
};

struct LeftOutSpool {
  int fd = -1;             // made with the first input kept
  std::uint64_t size = 0;  // the bytes kept so far
  std::uint64_t count = 0;
  // For each month, where the first and the end of the last of its inputs are in the file.
  std::map<LeftOutMonth, std::pair<std::uint64_t, std::uint64_t>> months;
  // The months whose soundings without a code joined a coded station's month once the
  // reading ended: their inputs are listed with that station's month.
  std::map<YearMonth, StationCode> joined;
  mutable std::mutex mutex;  // over size, count, months and joined

  LeftOutSpool() = default;
  LeftOutSpool(const LeftOutSpool&) = delete;
  LeftOutSpool& operator=(const LeftOutSpool&) = delete;
  ~LeftOutSpool();
};

// Keeps the input, after those kept before, with the months it gave soundings of. The file is
// made with the first one; a failure to make or write it throws the OPEN or WRITE error naming
// "inputs left out, put aside in <folder>".
void keep_left_out(LeftOutSpool& spool, const LeftOutInput& input,
                   std::span<const LeftOutMonth> months = {});

// The soundings without a code of `month` joined the station's month: the inputs kept with
// the month of no code are listed with that station's month, and no longer with no code.
void join_left_out(LeftOutSpool& spool, YearMonth month, const StationCode& station);

// What a run keeps of its inputs left out as it reads them: the spool (none where it keeps
// none), and the months the input being read has given soundings of so far, which that input
// is kept with when it is left out.
struct LeftOutKeeping {
  std::unique_ptr<LeftOutSpool> spool{};
  std::size_t months_input = 0;
  std::vector<LeftOutMonth> months{};
};

// Makes the spool, where there is none yet.
void start_keeping(LeftOutKeeping& keeping);

// The reading filed a sounding of input `input` into the month.
void note_filed(LeftOutKeeping& keeping, std::size_t input, const LeftOutMonth& month);

// Keeps input `input`, left out, with the months it gave soundings of; nothing without a spool.
void keep_left_out(LeftOutKeeping& keeping, std::size_t input, const LeftOutInput& left_out);

// join_left_out on the spool; nothing without one.
void join_left_out(LeftOutKeeping& keeping, YearMonth month, const StationCode& station);

// Which of a run's inputs left out a list holds: all of them, those that gave soundings of a
// month, or of any month of a station.
struct LeftOutRows {
  enum class Of : unsigned char { run, month, station };
  const LeftOutSpool* spool = nullptr;  // none: no input is kept (none was left out)
  Of of = Of::run;
  LeftOutMonth month{};  // the month, or the station, the list is of
};

// Every input the run has kept, as the run's export lists them (none kept: none).
LeftOutRows run_left_out(const LeftOutKeeping& keeping);

// Hands every input of the list to `take`, in the order they were kept (as far as kept when
// called). Reads the file a block at a time; a failure throws the READ error.
void visit_left_out(const LeftOutRows& rows, const std::function<void(const LeftOutInput&)>& take);

// Where in the file the list's last input ends (0 for none): a list read when this was
// smaller has gained inputs since.
std::uint64_t left_out_end(const LeftOutRows& rows);

// The list's count and its first kNamedLeftOut.
LeftOutInputs first_left_out(const LeftOutRows& rows);

}  // namespace saotables
