// The names of the station and of the sounder as the records give them, for a run that is not
// told them. A reader of any record format fills a DataNames from what its records say; the
// driver takes the first one found.
#pragma once

#include <optional>
#include <string>

#include "sao/sao_record.hpp"

namespace saotables {

struct DataNames {
  std::string station;  // "NAME (CODE)" where the record names the station, else its code
  std::string system;   // the sounder, as the record writes it
};

// The names in group 2 of an SAO record: the first of its lines (SAO-4: as many as its count,
// up to kGroup2Lines; the old layout: one) of the shape "SYSTEM /CODE, ..." (some text, a "/",
// a five-character code and a comma), where a field "NAME ..." among its comma-separated
// fields gives the station's name. None when no line has that shape.
std::optional<DataNames> group_2_names(const SaoRecord& record);

// The names a record of any format gives: those it states (SAO-XML), else those of group 2.
std::optional<DataNames> record_names(const SaoRecord& record);

// The station's code a record gives: the one it states (SAO-XML), else the code of the first
// line of group 2 of the shape above; none when it gives none.
std::optional<StationCode> record_station_code(const SaoRecord& record);

}  // namespace saotables
