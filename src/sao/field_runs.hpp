// Values of a run of numeric fields on one line, converted many at a time, in the shapes the
// writers of SAO records give nearly every field:
//   - integer fields of 1, 2 or 3 columns of digits, blanks standing only before a field's
//     first digit (a field of blanks is 0);
//   - real fields of 8 columns of digits and one point, the point in the same column of every
//     field, blanks standing only before a field's first digit or point.
// Blanks are spaces and tabs. The values are the field reader's (field_values.hpp) for the same
// characters, bit for bit. Each routine reads the count * width columns from `at` and no byte
// beyond them. It returns true when every field of the run has that shape, its values then
// stored; otherwise it returns false, and the fields are for the field reader one by one (what
// it stored by then is to be overwritten).
#pragma once

#include <cstdint>

namespace saotables {

bool integer_run_values(const char* at, int width, int count, std::int16_t* values);
bool real_run_values(const char* at, int width, int count, float* values);

// The same, one field at a time, with no vector instructions: the whole of the routines above
// where the machine has no SSE2, and what their vector path is held to everywhere else.
bool integer_run_values_scalar(const char* at, int width, int count, std::int16_t* values);
bool real_run_values_scalar(const char* at, int width, int count, float* values);

}  // namespace saotables
