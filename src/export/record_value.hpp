// A value as its record gives it (a float read from the record's text): written as the shortest
// decimal text that reads back as the same float ("3.475", "250"), and as the double of that
// text (3.475, not 3.4749999...), so that a value is shown as the record wrote it.
#pragma once

#include <string>

namespace saotables {

void append_record_value(std::string& text, float value);

double record_value_number(float value);

}  // namespace saotables
