#include "sao/sao_reader.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/run_error.hpp"
#include "sao/formatted_read.hpp"
#include "sao/group_layouts.hpp"

namespace saotables {

namespace {

constexpr int kIndexLines = 2;           // the index: 80 entries as 40I3 on two lines
constexpr long kIndexLineColumns = 120;  // the columns of one index line's forty fields

ReadResult read_group(InputSource& input, SaoRecord& record, const GroupLayout& layout,
                      int count, KeptValues kept) {
  const bool keep =
      layout.target != nullptr && (layout.used || kept == KeptValues::every_group);
  const GroupTarget target = keep ? layout.target(record) : GroupTarget{};
  const int values = layout.rule == ValueRule::one_text_line ? 1 : count;
  switch (layout.format.descriptors[0].edit) {
    // A numeric group's last line is whole unless the file was cut inside it.
    case InputEdit::integer:
    case InputEdit::hex:
      return read_formatted(input, layout.format, target.integers, values, ShortLastLine::cut);
    case InputEdit::real:
      return read_formatted(input, layout.format, target.reals, values, ShortLastLine::cut);
    case InputEdit::text:
      return read_formatted(input, layout.format, target.text, target.item_length, values);
  }
  return ReadResult::complete;
}

// The layout of the record whose index and group 1 have been read: SAO-4 when the version entry
// says so and the line where an SAO-4 group 3 would begin holds an SAO-4 preface.
SaoLayout decide_layout(InputSource& input, const SaoRecord& record) {
  if (record.index[kVersionEntry] < kFirstSao4Version || record.index[3] <= 0) {
    return SaoLayout::old_layout;
  }
  const long lines_ahead = record.index[2] > 0 ? record.index[2] : 0;
  bool found = false;
  const std::string_view line = peek_line(input, lines_ahead, 6, &found);
  return found && is_sao4_preface(line) ? SaoLayout::sao4 : SaoLayout::old_layout;
}

// An SAO-4 record may announce only groups that have a layout.
void check_announced_groups(const InputSource& input, const SaoRecord& record,
                            long first_index_line) {
  for (int group = kLastSao4Group + 1; group < kVersionEntry; ++group) {
    if (record.index[group] <= 0) continue;
    const long line = first_index_line + (group - 1) / 40;
    const long column = (group - 1) % 40 * 3 + 1;
    RunError error = make_error(kErrorGroupWithoutLayout, "READ", input.name(),
                                field_location(input.name(), line, column));
    error.message = "SAO-4 group " + std::to_string(group) + " has no defined layout";
    throw error;
  }
}

// An index line whose forty I3 fields all read as zero: blanks and zeros as far as column 120,
// or as far as a CR (a field ends there, and so do all the line's further fields) or the line
// end; what lies beyond column 120 is never read. See LineScan.
const char* scan_zero_index_line(const char* start, const char* end) {
  const char* p = start;
  const char* const fields_end = end - start > kIndexLineColumns ? start + kIndexLineColumns : end;
  for (; p < fields_end; ++p) {
    const char c = *p;
    if (c == '\n') return p;
    if (c == '\r') break;
    if (c != ' ' && c != '0') return nullptr;
  }
  const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  return lf != nullptr ? static_cast<const char*>(lf) : end;
}

}  // namespace

std::size_t read_empty_records(InputSource& input, SaoRecord& record) {
  const std::size_t records = pass_line_groups(input, kIndexLines, scan_zero_index_line);
  if (records > 0) {
    std::fill(record.index.begin() + 1, record.index.end(), std::int16_t{0});
    record.layout = SaoLayout::old_layout;
  }
  return records;
}

bool is_sao4_preface(std::string_view line) {
  if (line.size() < 6) return false;
  const std::string_view code = line.substr(0, 2);
  if (code != "FF" && code != "FE" && code != "AA") return false;
  for (std::size_t i = 2; i < 6; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

ReadResult read_sao_record(InputSource& input, SaoRecord& record, KeptValues kept) {
  static const InputFormat index_format = parse_input_format("40I3");
  const long first_index_line = input.line_number() + 1;
  if (read_formatted(input, index_format, std::span(record.index).subspan(1), kIndexEntries) ==
      ReadResult::end_of_file) {
    return ReadResult::end_of_file;
  }
  // Group 1 has the same layout in both kinds of record.
  const GroupLayout& constants = layout_table(SaoLayout::old_layout).groups[1];
  if (record.index[1] > 0 &&
      read_group(input, record, constants, record.index[1], kept) == ReadResult::end_of_file) {
    return ReadResult::end_of_file;
  }
  record.layout = decide_layout(input, record);
  if (record.layout == SaoLayout::sao4) check_announced_groups(input, record, first_index_line);

  const LayoutTable& table = layout_table(record.layout);
  for (int group = 2; group <= table.last_group; ++group) {
    const int count = record.index[group];
    if (count <= 0) continue;
    const GroupLayout& layout = table.groups[group];
    if (layout.rule == ValueRule::no_layout) continue;
    if (read_group(input, record, layout, count, kept) == ReadResult::end_of_file) {
      return ReadResult::end_of_file;
    }
  }
  return ReadResult::complete;
}

}  // namespace saotables
