// How a reading that a person asked for (an options run, or the Python package) treats its
// inputs: a file that is plainly not SAO is refused with its own report; a file that ends
// inside a record is named; with keep_going an input that fails, and a file that ends inside a
// record, are left out, and the reading goes on with the next input. What is shown of them,
// and where they are kept, is the caller's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/left_out_inputs.hpp"
#include "core/run_error.hpp"
#include "input/month_inputs.hpp"
#include "reading/month_reading.hpp"

namespace saotables {

struct LeftOutTelling {
  // The notice of a file that ends inside a record (core/left_out_inputs.hpp's cut_notice).
  std::function<void(const std::string& notice)> cut;
  // With keep_going: the report of an input that failed, before it is left out; may be empty.
  std::function<void(const RunError& error)> failed;
  // With keep_going: input `input` left out, as its report names it.
  std::function<void(std::size_t input, LeftOutInput left_out)> left_out;
};

// The reading's handling of the inputs, telling `telling` (`inputs` must outlive it).
InputHandling left_out_handling(const MonthInputs& inputs, bool keep_going,
                                const LeftOutTelling& telling);

// How the first input is opened: with keep_going its failure is the reading's, and it is left
// out as any other.
FirstOpening first_opening(bool keep_going);

}  // namespace saotables
