// Reads the next SAO record of the input into the SaoRecord.
#pragma once

#include <string_view>

#include "sao/input_source.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Reads one record: the index, then every announced group in group order with the layout of
// the record's kind. Returns true (end_of_file) when a read met the end of the input; what was
// read of that record stays in the SaoRecord but the record is not complete. Fields that cannot
// be read throw their RunError.
bool SaoReader(InputSource& input, SaoRecord& record);

// Whether a line is the first line of an SAO-4 preface: "FF", "FE" or "AA" and four digits.
bool is_sao4_preface(std::string_view line);

}  // namespace saotables
