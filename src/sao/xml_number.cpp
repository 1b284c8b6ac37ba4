/*
 * Reads the number texts plain_decimal turns down.
 */
#include "sao/xml_number.hpp"

#include <algorithm>

#include "core/run_error.hpp"
#include "sao/field_values.hpp"

namespace saotables {

int field_number(std::string_view text, float& value) {
  // Blanks inside, as in "1 2", are refused before the field reader sees them.
  if (text.empty() || std::any_of(text.begin(), text.end(), is_xml_blank)) return kErrorXmlNoNumber;
  const int error = real_field_value(text.data(), text.data() + text.size(), 0, value);
  if (error == kErrorRealOverflow) return error;
  return error == 0 ? 0 : kErrorXmlNoNumber;
}

}  // namespace saotables
