/*
 * Builds the callbacks through which read_month_records reports cut and failed inputs, turning
 * each into the caller's notice or left-out entry.
 */
#include "reading/left_out_handling.hpp"

namespace saotables {

InputHandling left_out_handling(const MonthInputs& inputs, bool keep_going,
                                const LeftOutTelling& telling) {
  InputHandling handling;
  handling.foreign = ForeignFiles::refused;
  // telling is copied, so the caller's own may go; inputs is held by reference.
  handling.cut = [&inputs, telling, keep_going](std::size_t input, long line) {
    const std::string file = input_path(inputs, input);
    telling.cut(cut_notice(file, line));
    if (keep_going) telling.left_out(input, {file, line, 0, 0, std::string(kCutReport)});
  };
  // Without keep_going left_out stays empty, which makes read_month_records let an input's error
  // end the reading.
  if (keep_going) {
    handling.left_out = [telling](std::size_t input, const RunError& error) {
      if (telling.failed) telling.failed(error);
      telling.left_out(input, left_out_input(error));
    };
  }
  return handling;
}

FirstOpening first_opening(bool keep_going) {
  return keep_going ? FirstOpening::left_to_reading : FirstOpening::ends_the_run;
}

}  // namespace saotables
