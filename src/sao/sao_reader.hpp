// Reads the next SAO record of the input into the SaoRecord.
#pragma once

#include <string_view>

#include "input/input_source.hpp"
#include "sao/formatted_read.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Which values a read stores in the SaoRecord. Every field is read and validated either way,
// so both fail on the same field with the same error.
enum class KeptValues : unsigned char {
  every_group,  // every group that has a place in the SaoRecord
  used_groups,  // only what the tables use (groups 1 to 4, 41 and 55); the rest are validated
};

// Reads one record: the index, then every announced group in group order with the layout of
// the record's kind. Returns end_of_file when a read met the end of the input; what was read
// of that record stays in the SaoRecord but the record is not complete. Fields that cannot be
// read throw their RunError.
ReadResult read_sao_record(InputSource& input, SaoRecord& record,
                           KeptValues kept = KeptValues::every_group);

// Whether a line is the first line of an SAO-4 preface: "FF", "FE" or "AA" and four digits.
bool is_sao4_preface(std::string_view line);

}  // namespace saotables
