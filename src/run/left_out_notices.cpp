#include "run/left_out_notices.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "run/sounding_notices.hpp"

namespace saotables {

namespace {

// The exit status of a run whose tables were written with inputs left out.
constexpr int kWrittenWithInputsLeftOut = 3;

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
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
}

// Counts the input left out, and keeps it with the months it gave soundings of.
void leave_out(LeftOutNotices& notices, std::size_t input, LeftOutInput left_out) {
  keep_left_out(notices.kept, input, left_out);
  add_left_out(notices.left_out, std::move(left_out));
}

}  // namespace

InputHandling options_input_handling(LeftOutNotices& notices, const MonthInputs& inputs) {
  InputHandling handling;
  handling.foreign = ForeignFiles::refused;
  handling.cut = [&notices, &inputs](std::size_t input, long line) {
    const std::string file = input_path(inputs, input);
    if (take_notice(notices, notices.cuts_shown)) {
      write_console_record(notices.console, " " + cut_notice(file, line));
    }
    if (notices.keep_going) {
      leave_out(notices, input, {file, line, 0, 0, std::string(kCutReport)});
    }
  };
  if (notices.keep_going) {
    handling.left_out = [&notices](std::size_t input, const RunError& error) {
      if (take_notice(notices, notices.reports_shown)) show_report(notices.console, error);
      leave_out(notices, input, left_out_input(error));
    };
  }
  return handling;
}

FirstOpening first_input_opening(const LeftOutNotices& notices) {
  return notices.keep_going ? FirstOpening::left_to_reading : FirstOpening::ends_the_run;
}

void show_left_out_summary(LeftOutNotices& notices) {
  const std::string line = left_out_summary(notices.left_out);
  if (!line.empty()) write_console_record(notices.console, " " + line);
}

int written_status(const LeftOutNotices& notices) {
  return notices.left_out.count > 0 ? kWrittenWithInputsLeftOut : 0;
}

}  // namespace saotables
