// What an options run tells of its inputs beyond their soundings: an input left out (with
// --keep-going: its report, as a notice), a file that ends inside a record, and at the end the
// one line that counts the inputs left out. With an export every input left out is also kept
// (core/left_out_spool.hpp) for the left-out.csv files, with the months it gave soundings of.
#pragma once

#include "core/left_out_inputs.hpp"
#include "core/left_out_spool.hpp"
#include "input/month_inputs.hpp"
#include "reading/month_reading.hpp"
#include "report/console.hpp"

namespace saotables {

struct LeftOutNotices {
  Console& console;
  bool summed = true;       // at most kNoticesShown of them shown, then only counted
  bool keep_going = false;  // an input that fails is left out; else its error ends the run
  long long reports_shown = 0;  // of inputs left out
  long long cuts_shown = 0;     // of files that end inside a record
  LeftOutInputs left_out{};
  LeftOutKeeping kept{};  // where the run exports (keep_going and a folder): every input left out
};

// How the reading of an options run treats its inputs (reading/left_out_handling.hpp),
// telling `notices`: the report of an input left out is shown as a notice, and so is the
// naming of a file that ends inside a record; every input left out is counted, and kept where
// the run keeps them.
InputHandling options_input_handling(LeftOutNotices& notices, const MonthInputs& inputs);

// How the first input is opened: where inputs are left out, its failure is the reading's.
FirstOpening first_input_opening(const LeftOutNotices& notices);

// The line that counts the inputs left out, when there are any.
void show_left_out_summary(LeftOutNotices& notices);

// The run's exit status once its tables are written: 0, or 3 with inputs left out.
int written_status(const LeftOutNotices& notices);

}  // namespace saotables
