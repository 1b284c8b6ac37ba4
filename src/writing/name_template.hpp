// The -o name of a run over many months: a template in which {year} stands for the month's
// year (four digits) and {month} for its month (two digits). Every other character, braces
// included, stands for itself.
#pragma once

#include <string>
#include <string_view>

#include "core/year_month.hpp"
#include "export/export_folder.hpp"

namespace saotables {

struct TemplateFields {
  bool year = false;
  bool month = false;
};

TemplateFields template_fields(std::string_view name);

// The name with every {year} and {month} filled in for `month`.
std::string fill_output_template(std::string_view name, YearMonth month);

// Makes the folders of a file name where they are missing (removed again unless kept).
MadeFolders make_folders_of(const std::string& name);

}  // namespace saotables
