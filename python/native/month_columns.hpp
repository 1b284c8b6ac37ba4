// What the package's frames and Month's attributes are made of, from a month read: columns of
// numpy arrays by name, and the month's description.
#pragma once

#include <pybind11/pybind11.h>

#include "read_month.hpp"

namespace saotables::package {

namespace py = pybind11;

// Every day and hour of the page: day, hour, and per characteristic its value in its physical
// unit (NaN where the cell is blank) and the two characters after the value (NaN there, as
// pandas reads a missing text).
py::dict hourly_columns(const ReadMonth& month);

// A row per characteristic and hour: the seven statistics in the physical unit (the count as
// it is), NaN where the hour's count gives no such statistic.
py::dict statistics_columns(const ReadMonth& month);

// Every filed sounding in the order of its day (see the definition for its columns).
py::dict sounding_columns(const ReadMonth& month);

// The month's description: year, month, days, names, code, position, soundings filed per day,
// crowded days and the counts of the soundings left out.
py::dict description_of(const ReadMonth& month);

}  // namespace saotables::package
