// The time of a sounding, from the time stamp of its record.
#pragma once

#include <cstdint>
#include <optional>

#include "sao/sao_record.hpp"

namespace saotables {

// The record's time (the one it states, or else its time stamp's), or nothing when its time
// stamp is incomplete or damaged: a stamp the record does not carry in full, a digit that is not
// decimal, a minute above 59, a second above 60, an hour above 23, or a day of year outside the
// year. Old-layout two-digit years 70 to 99 are
// 1970 to 1999, 00 to 69 are 2000 to 2069.
std::optional<SoundingStamp> sounding_stamp(const SaoRecord& record);

}  // namespace saotables
