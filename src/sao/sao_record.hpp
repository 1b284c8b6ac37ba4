// One SAO record in memory: the index of group counts and one field per group. There is one
// record for the whole run, overwritten record by record; only the elements a record carries are
// overwritten, the others keep what earlier records left (zero before the first). All tables are
// numbered from 1; index 0 is unused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/station_code.hpp"
#include "core/station_position.hpp"

namespace saotables {

constexpr int kIndexEntries = 80;
// The index entry that holds the format version of an SAO-4 record (its last entry).
constexpr int kVersionEntry = 80;
// The first version entry of an SAO-4 record (SAO-4.0); older records leave it below.
constexpr int kFirstSao4Version = 2;
// The last group an SAO-4 record may announce: groups 61 to 79 have no layout.
constexpr int kLastSao4Group = 60;
constexpr int kGroup2Lines = 3;  // the lines of group 2 kept (SAO-4 writers put up to three)
constexpr int kStatedNameLength = 120;  // the most of a stated name that is kept

enum class SaoLayout : unsigned char {
  old_layout,  // SAO 3 and earlier
  sao4,        // SAO-4.0 to 4.3 (index entry 80 from 2 to 5, group 3 a text preface)
};

// The time of a sounding.
struct SoundingStamp {
  std::int16_t year = 0;  // four digits
  std::int16_t day_of_year = 0;
  std::int32_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
};

template <std::size_t N>
using Integers = std::array<std::int16_t, N + 1>;
template <std::size_t N>
using Reals = std::array<float, N + 1>;
template <std::size_t N>
using Characters = std::array<char, N + 1>;

struct SaoRecord {
  Integers<kIndexEntries> index{};  // the group counts; entry 80 is the format version in SAO-4
  SaoLayout layout = SaoLayout::old_layout;  // the layout this record was read in
  // How many records in a row this one stands for: more than 1 only while a run of records
  // that announce no group (read at once, see read_empty_records) is handed on as one.
  std::int64_t run_length = 1;

  Reals<6> constants{};        // group 1: gyrofrequency, dip, latitude, longitude, sunspot number
  Characters<kGroup2Lines * 120> system_text{};  // group 2: its first lines, 120 characters each
  Integers<60> time_stamp{};   // group 3, old layout: one hexadecimal digit per element
  Characters<120> preface{};   // group 3, SAO-4: the preface characters
  Reals<45> characteristics{}; // group 4: the scaled characteristics
  Integers<20> group_5{};
  Reals<16> group_6{};
  Integers<400> group_7{}, group_8{}, group_9{}, group_10{};
  Reals<400> group_11{};
  Integers<150> group_12{}, group_13{}, group_14{}, group_15{};
  Reals<150> group_16{};
  Integers<150> group_17{}, group_18{}, group_19{}, group_20{};
  Reals<150> group_21{};
  Integers<400> group_22{}, group_23{}, group_24{};
  Reals<400> group_25{};
  Integers<150> group_26{}, group_27{}, group_28{};
  Reals<150> group_29{};
  Integers<150> group_30{}, group_31{}, group_32{};
  Reals<150> group_33{};
  Integers<20> group_34{}, group_35{}, group_36{};
  Reals<20> group_37{}, group_38{}, group_39{}, group_40{};
  Integers<120> edit_flags{};  // group 41: one flag per characteristic
  Reals<20> group_42{};
  Characters<120> descriptive_letters{};  // SAO-4 group 55: one letter per characteristic
  // The station and the sounder as an SAO-XML record states them, from index 0, NUL-ended;
  // empty for every other record (SAO text names them in group 2).
  std::array<char, kStatedNameLength + 1> stated_station{}, stated_system{};
  // The time an SAO-XML record states, when it states one in a form that is read (its hour,
  // minute and second not yet checked); empty for every other record (SAO text gives its time
  // in group 3).
  std::optional<SoundingStamp> stated_stamp;
  StationCode stated_code{};  // the station's code as an SAO-XML record states it, else none
};

// The station's position as the record gives it (group 1).
inline StationPosition record_position(const SaoRecord& record) {
  return {record.constants[3], record.constants[4]};
}

}  // namespace saotables
