// The -o name of a run over many months: a template in which {year} stands for the month's
// year (four digits), {month} for its month (two digits) and {station} for the code of its
// station (NOCODE for none). Every other character, braces included, stands for itself.
#pragma once

#include <string>
#include <string_view>

#include "core/year_month.hpp"

namespace saotables {

struct TemplateFields {
  bool year = false;
  bool month = false;
  bool station = false;
};

TemplateFields template_fields(std::string_view name);

// The name with every {year} and {month} filled in for `month`, and every {station} with
// `station` (left as it is where `station` is empty).
std::string fill_output_template(std::string_view name, YearMonth month,
                                 std::string_view station = {});

}  // namespace saotables
