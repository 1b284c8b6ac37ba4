// The package's readings: the month of the first usable sounding of the inputs, and the
// months of an archive, as the program reads them, without the interpreter's lock and ended by
// Ctrl-C.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace saotables::package {

namespace py = pybind11;

// (month, repeated time stamps, soundings of stations not chosen, the inputs left out).
py::tuple read_first_month_call(const std::vector<std::string>& names,
                                const std::optional<std::string>& station,
                                const std::optional<std::string>& system, bool recursive,
                                const std::vector<std::string>& codes, bool keep_going,
                                bool drop_repeats);

// (months, soundings of other months, unusable time stamps, soundings of stations not chosen,
// the inputs left out); `month` chooses one month, none every month.
py::tuple read_months_call(const std::vector<std::string>& names,
                           const std::optional<std::string>& station,
                           const std::optional<std::string>& system,
                           const std::optional<std::pair<int, int>>& month, bool recursive,
                           const std::vector<std::string>& codes, bool keep_going,
                           bool drop_repeats);

}  // namespace saotables::package
