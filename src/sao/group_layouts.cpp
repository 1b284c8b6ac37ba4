/*
 * Builds the two constant tables that say how the lines of each group are read and where their
 * values go. One function per layout lists rows of group number, format, value rule and target
 * function; make_table parses the formats and files each row under its group number. A target is a
 * function of the record and not a set of spans, so one table serves every record. Both tables are
 * built together at the first request and shared from then on.
 */
#include "sao/group_layouts.hpp"

#include <initializer_list>
#include <string_view>

namespace saotables {

namespace {

// The member is a template argument, so each instantiation is an ordinary function whose address
// fits the target pointer of a row. The spans it returns point into the record passed in and hold
// only as long as that record's storage does.
template <auto Member>
GroupTarget integers_of(SaoRecord& record) {
  // Element 0 is left out, so that value n of the group lands in element n of the member.
  return GroupTarget{std::span(record.*Member).subspan(1), {}, {}, 1};
}
template <auto Member>
GroupTarget reals_of(SaoRecord& record) {
  return GroupTarget{{}, std::span(record.*Member).subspan(1), {}, 1};
}
template <auto Member, int ItemLength>
GroupTarget text_of(SaoRecord& record) {
  // The offset of 1 counts characters, not items: with ItemLength 120 the first item fills
  // characters 1 to 120 and the second 121 to 240.
  return GroupTarget{{}, {}, std::span(record.*Member).subspan(1), ItemLength};
}

struct Row {
  int group;
  std::string_view format;
  // GroupLayout starts as no_layout, but a row starts as each_value: a short row such as {5,
  // "60I2"} thus defines a group that is read by its count and, without a target, dropped.
  ValueRule rule = ValueRule::each_value;
  GroupTarget (*target)(SaoRecord&) = nullptr;
};

// The groups whose values the tables take: constants, time stamp or preface,
// characteristics, edit flags and descriptive letters; and the system text of group 2.
bool used_by_tables(int group) {
  return group <= 4 || group == 41 || group == 55;
}

LayoutTable make_table(std::initializer_list<Row> rows, int last_group) {
  LayoutTable table;
  table.last_group = last_group;
  for (const Row& row : rows) {
    // The group number indexes the array directly, so it must not exceed kIndexEntries; a second
    // row for a group would replace the first, and a group without a row keeps no_layout. A stored
    // group need not be a used one: group 5 of the old layout has a target, but used stays false.
    table.groups[row.group] = GroupLayout{row.rule, parse_input_format(row.format), row.target,
                                          row.target != nullptr && used_by_tables(row.group)};
  }
  return table;
}

using R = SaoRecord;

// Every format here stays within 120 columns: 40I3 takes 40 x 3 = 120 and 13E9.4E1 takes 13 x 9 =
// 117. Group 2 is the one row that reads a single line whatever its count.
LayoutTable make_old_layout() {
  return make_table(
      {
          {1, "16F7.3", ValueRule::each_value, reals_of<&R::constants>},
          {2, "A120", ValueRule::one_text_line, text_of<&R::system_text, 120>},
          {3, "120Z1", ValueRule::each_value, integers_of<&R::time_stamp>},
          {4, "15F8.3", ValueRule::each_value, reals_of<&R::characteristics>},
          {5, "60I2", ValueRule::each_value, integers_of<&R::group_5>},
          {6, "16F7.3", ValueRule::each_value, reals_of<&R::group_6>},
          {7, "40I3", ValueRule::each_value, integers_of<&R::group_7>},
          {8, "40I3", ValueRule::each_value, integers_of<&R::group_8>},
          {9, "60I2", ValueRule::each_value, integers_of<&R::group_9>},
          {10, "120I1", ValueRule::each_value, integers_of<&R::group_10>},
          {11, "20F6.3", ValueRule::each_value, reals_of<&R::group_11>},
          {12, "40I3", ValueRule::each_value, integers_of<&R::group_12>},
          {13, "40I3", ValueRule::each_value, integers_of<&R::group_13>},
          {14, "60I2", ValueRule::each_value, integers_of<&R::group_14>},
          {15, "120I1", ValueRule::each_value, integers_of<&R::group_15>},
          {16, "20F6.3", ValueRule::each_value, reals_of<&R::group_16>},
          {17, "40I3", ValueRule::each_value, integers_of<&R::group_17>},
          {18, "40I3", ValueRule::each_value, integers_of<&R::group_18>},
          {19, "60I2", ValueRule::each_value, integers_of<&R::group_19>},
          {20, "120I1", ValueRule::each_value, integers_of<&R::group_20>},
          {21, "20F6.3", ValueRule::each_value, reals_of<&R::group_21>},
          {22, "40I3", ValueRule::each_value, integers_of<&R::group_22>},
          {23, "60I2", ValueRule::each_value, integers_of<&R::group_23>},
          {24, "120I1", ValueRule::each_value, integers_of<&R::group_24>},
          {25, "20F6.3", ValueRule::each_value, reals_of<&R::group_25>},
          {26, "40I3", ValueRule::each_value, integers_of<&R::group_26>},
          {27, "60I2", ValueRule::each_value, integers_of<&R::group_27>},
          {28, "120I1", ValueRule::each_value, integers_of<&R::group_28>},
          {29, "20F6.3", ValueRule::each_value, reals_of<&R::group_29>},
          {30, "40I3", ValueRule::each_value, integers_of<&R::group_30>},
          {31, "60I2", ValueRule::each_value, integers_of<&R::group_31>},
          {32, "120I1", ValueRule::each_value, integers_of<&R::group_32>},
          {33, "20F6.3", ValueRule::each_value, reals_of<&R::group_33>},
          {34, "60I2", ValueRule::each_value, integers_of<&R::group_34>},
          {35, "60I2", ValueRule::each_value, integers_of<&R::group_35>},
          {36, "60I2", ValueRule::each_value, integers_of<&R::group_36>},
          {37, "13E9.4E1", ValueRule::each_value, reals_of<&R::group_37>},
          {38, "13E9.4E1", ValueRule::each_value, reals_of<&R::group_38>},
          {39, "13E9.4E1", ValueRule::each_value, reals_of<&R::group_39>},
          {40, "13E9.4E1", ValueRule::each_value, reals_of<&R::group_40>},
          {41, "120I1", ValueRule::each_value, integers_of<&R::edit_flags>},
          {42, "13E9.4E1", ValueRule::each_value, reals_of<&R::group_42>},
      },
      42);
}

// SAO-4 keeps only what the tables use; every other group is read, validated and dropped.
// Groups 61 to 79 have no layout.
LayoutTable make_sao4_layout() {
  // Two groups differ from the old layout although they are stored in both: group 2 takes as many
  // lines as its count says, and group 3 is kept as characters in preface instead of as hex digits
  // in time_stamp.
  const ValueRule each = ValueRule::each_value;
  return make_table(
      {
          {1, "16F7.3", each, reals_of<&R::constants>},
          {2, "A120", each, text_of<&R::system_text, 120>},
          {3, "120A1", each, text_of<&R::preface, 1>},
          {4, "15F8.3", each, reals_of<&R::characteristics>},
          {5, "60I2"},      {6, "16F7.3"},    {7, "15F8.3"},    {8, "15F8.3"},
          {9, "40I3"},      {10, "120I1"},    {11, "15F8.3"},   {12, "15F8.3"},
          {13, "15F8.3"},   {14, "40I3"},     {15, "120I1"},    {16, "15F8.3"},
          {17, "15F8.3"},   {18, "15F8.3"},   {19, "40I3"},     {20, "120I1"},
          {21, "15F8.3"},   {22, "15F8.3"},   {23, "40I3"},     {24, "120I1"},
          {25, "15F8.3"},   {26, "15F8.3"},   {27, "40I3"},     {28, "120I1"},
          {29, "15F8.3"},   {30, "15F8.3"},   {31, "40I3"},     {32, "120I1"},
          {33, "15F8.3"},   {34, "40I3"},     {35, "40I3"},     {36, "40I3"},
          {37, "10E11.6E1"}, {38, "10E11.6E1"}, {39, "10E11.6E1"}, {40, "6E20.12E2"},
          {41, "120I1", each, integers_of<&R::edit_flags>},
          {42, "10E11.6E1"}, {43, "15F8.3"},   {44, "40I3"},     {45, "120I1"},
          {46, "15F8.3"},   {47, "15F8.3"},   {48, "40I3"},     {49, "120I1"},
          {50, "15F8.3"},   {51, "15F8.3"},   {52, "15F8.3"},   {53, "15E8.3E1"},
          {54, "120A1"},
          {55, "120A1", each, text_of<&R::descriptive_letters, 1>},
          {56, "120I1"},    {57, "10E11.6E1"}, {58, "15F8.3"},   {59, "15F8.3"},
          {60, "15E8.3E1"},
      },
      79);
}

}  // namespace

// Any layout other than sao4 gets the old table. A notation that does not parse shows up here, as
// a std::logic_error from the first call, whichever layout was asked for.
const LayoutTable& layout_table(SaoLayout layout) {
  static const LayoutTable old_layout = make_old_layout();
  static const LayoutTable sao4 = make_sao4_layout();
  return layout == SaoLayout::sao4 ? sao4 : old_layout;
}

}  // namespace saotables
