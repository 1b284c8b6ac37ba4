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
// the record's kind. Returns end_of_file when a read met the end of the input, or when the
// input's last line, without a line end, is shorter than the fields of the numeric group it
// ends (a file cut inside it); what was read of that record stays in the SaoRecord but the
// record is not complete. Fields that cannot be
// read throw their RunError.
ReadResult read_sao_record(InputSource& input, SaoRecord& record,
                           KeptValues kept = KeptValues::every_group);

// Reads the run of records that follow one another at the input and announce no group at all:
// two index lines that read as zeros (empty, blank or zero lines, as long as the source holds
// them); returns how many. After one or more, the record is as read_sao_record leaves such a
// record (its index all zeros, the old layout, the rest as it was). Reads nothing where the
// next record is another, or where its second line is the input's last and has no line end:
// read_sao_record reads those.
std::size_t read_empty_records(InputSource& input, SaoRecord& record);

// Whether a line is the first line of an SAO-4 preface: "FF", "FE" or "AA" and four digits.
bool is_sao4_preface(std::string_view line);

}  // namespace saotables
