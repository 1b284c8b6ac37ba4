// A page cell's integer in the physical unit: the integer times the table unit, written with
// exactly the table unit's decimals, by integer arithmetic (52 with 1 decimal is "5.2").
#pragma once

#include <cstdint>
#include <string>

namespace saotables {

// Appends value / 10^decimals with `decimals` places after the point (none for 0 decimals).
void append_scaled(std::string& text, std::int32_t value, int decimals);

std::string scaled_text(std::int32_t value, int decimals);

// An hour or a day of the month in two digits: "07", "23".
std::string two_digits(int number);

}  // namespace saotables
