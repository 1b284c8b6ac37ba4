// The month names of the page headers and console notices, 12 characters each.
#pragma once

#include <array>
#include <string_view>

namespace saotables {

// Entries 1..12; entry 0 is the 12 blanks shown for a month without soundings.
constexpr std::array<std::string_view, 13> kMonthNames{
    "            ", "     January", "    February", "       March", "       April",
    "         May", "        June", "        July", "      August", "   September",
    "     October", "    November", "    December"};

}  // namespace saotables
