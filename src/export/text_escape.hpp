// Text from outside (station and system names, a record's letters) made fit for the export
// files: valid UTF-8 without control characters, escaped for markup, quoted for CSV.
#pragma once

#include <string>
#include <string_view>

namespace saotables {

// The text with every byte that does not belong to a valid UTF-8 sequence, and every control
// character but the tab, replaced by U+FFFD; a name typed in another encoding or cut inside a
// character stays readable, and XML and JSON accept it.
std::string clean_text(std::string_view text);

// clean_text of a blank-filled answer, without its trailing blanks.
std::string display_name(std::string_view answer);

// Appends the text with &, <, >, " and ' as character references: fit for element content
// and for attribute values in XML and HTML alike.
void append_markup(std::string& out, std::string_view text);

// Appends one CSV field: in double quotes, inner quotes doubled, when it holds a comma, a
// quote, CR or LF, or begins or ends with a blank; as it stands otherwise.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace saotables
