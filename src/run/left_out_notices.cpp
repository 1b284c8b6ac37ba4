/*
 * Turns what happens to inputs during reading into console records, a closing summary and an exit
 * status. The callbacks built here write the notices and collect the left-out inputs in the shared
 * LeftOutNotices, from which the summary and the status are later taken, so both are final only
 * after reading has ended.
 */
#include "run/left_out_notices.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "reading/left_out_handling.hpp"
#include "run/sounding_notices.hpp"

namespace saotables {

namespace {

// The exit status of a run whose tables were written with inputs left out.
constexpr int kWrittenWithInputsLeftOut = 3;

// Cuts and reports pass their own counters, so many of one kind do not use up the places of the
// other. Without summed nothing is held back.
bool take_notice(const LeftOutNotices& notices, long long& shown) {
  if (notices.summed && shown >= kNoticesShown) return false;
  ++shown;
  return true;
}

// The report as the run would end with it, each of its lines a notice record.
void show_report(Console& console, const RunError& error) {
  const std::string report = format_report(error);
  std::string_view rest = report;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) write_console_record(console, " " + std::string(line));
    // The last line may lack a CR LF; it has been written by now.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
}

}  // namespace

InputHandling options_input_handling(LeftOutNotices& notices, const MonthInputs& inputs) {
  LeftOutTelling telling;
  // The callbacks hold notices by reference, so it must outlive them.
  telling.cut = [&notices](const std::string& notice) {
    if (take_notice(notices, notices.cuts_shown)) {
      write_console_record(notices.console, " " + notice);
    }
  };
  telling.failed = [&notices](const RunError& error) {
    if (take_notice(notices, notices.reports_shown)) show_report(notices.console, error);
  };
  telling.left_out = [&notices](std::size_t input, LeftOutInput left_out) {
    // Kept first, since the next line moves left_out away.
    keep_left_out(notices.kept, input, left_out);
    add_left_out(notices.left_out, std::move(left_out));
  };
  return left_out_handling(inputs, notices.keep_going, telling);
}

FirstOpening first_input_opening(const LeftOutNotices& notices) {
  return first_opening(notices.keep_going);
}

void show_left_out_summary(LeftOutNotices& notices) {
  const std::string line = left_out_summary(notices.left_out);
  if (!line.empty()) write_console_record(notices.console, " " + line);
}

int written_status(const LeftOutNotices& notices) {
  return notices.left_out.count > 0 ? kWrittenWithInputsLeftOut : 0;
}

}  // namespace saotables
