// The line layouts of the SAO groups, one table per record layout: the format of a group's
// lines, how many values a read takes, and where the values go in the SaoRecord. The record
// reader is driven by these tables alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sao/input_format.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

enum class ValueRule : unsigned char {
  no_layout,      // no layout is defined: a record announcing the group cannot be read
  each_value,     // as many values as the group's count
  one_text_line,  // one text value (one line), whatever the count
};

// Where a group's values are stored; an empty span of the group's kind drops them.
struct GroupTarget {
  std::span<std::int16_t> integers;
  std::span<float> reals;
  std::span<char> text;
  int item_length = 1;  // text items: characters per item
};

struct GroupLayout {
  ValueRule rule = ValueRule::no_layout;
  InputFormat format;
  GroupTarget (*target)(SaoRecord&) = nullptr;  // nullptr: read, validate and drop
  bool used = false;  // the tables take values from the group (or it is text, kept anyway)
};

struct LayoutTable {
  std::array<GroupLayout, kIndexEntries + 1> groups{};  // entries 1..80
  int last_group = 0;  // groups above it are never read
};

const LayoutTable& layout_table(SaoLayout layout);

}  // namespace saotables
