// The inputs a run left out in part or whole (a file that could not be opened or read to its
// end, or that ends inside a record): how many, and the first few as their reports name them.
// What it keeps is fixed whatever their number: a million damaged files cost their count and
// the first kNamedLeftOut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_error.hpp"

namespace saotables {

// One input left out, as its report names it.
struct LeftOutInput {
  std::string file;
  long line = 0;       // 0: the report names no line (an opening, the whole file)
  long column = 0;     // 0: none
  int number = 0;      // the report's error number; 0 for none
  std::string report;  // the report's text: "invalid INTEGER", "ends inside a record", ...
};

inline constexpr std::size_t kNamedLeftOut = 10;

// What a left-out input's report says of a file that ends inside a record.
inline constexpr std::string_view kCutReport = "ends inside a record";

// The notice of a file that ends inside a record, its record beginning at `line`: "x.SAO ends
// inside a record at line 12: its complete records are read".
std::string cut_notice(std::string_view file, long line);

struct LeftOutInputs {
  std::uint64_t count = 0;
  std::vector<LeftOutInput> first;  // the first kNamedLeftOut, in the order they were met
};

// The input the error's report names, with the line and column of its location.
LeftOutInput left_out_input(const RunError& error);

// Counts the input, and keeps it while fewer than kNamedLeftOut are kept.
void add_left_out(LeftOutInputs& inputs, LeftOutInput input);

// Adds every input of `more` to `inputs`, as if met after them.
void add_left_out(LeftOutInputs& inputs, const LeftOutInputs& more);

// Where a left-out input is: "x.SAO line 12", or "x.SAO" without a line.
std::string left_out_place(const LeftOutInput& input);

// The line that ends a run with inputs left out: "2 inputs left out in part or whole (first:
// x.SAO line 12)"; empty when none was.
std::string left_out_summary(const LeftOutInputs& inputs);

}  // namespace saotables
