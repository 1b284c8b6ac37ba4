// The time an SAO-XML record states in its StartTimeUTC attribute.
#pragma once

#include <optional>
#include <string_view>

#include "sao/sao_record.hpp"

namespace saotables {

// "YYYY-MM-DD -DDD HH:MM:SS[.s]" (the day of the year in one to three digits) or
// "YYYY-MM-DDTHH:MM:SS[.s]Z", blanks around it allowed, the fraction dropped. Nothing for a stamp
// of another form, a date that does not exist, or a day of year that disagrees with the date (by
// the calendar the month is filed by). The hour, minute and second are the month's to check, as for
// SAO text.
std::optional<SoundingStamp> xml_time_stamp(std::string_view text);

}  // namespace saotables
