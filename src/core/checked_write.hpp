// Writing bytes to a file descriptor with every failure reported as the WRITE error of the
// file it names.
#pragma once

#include <string_view>

#include "core/system_errors.hpp"

namespace saotables {

// Writes all the bytes, again after an interruption or a partial write. Throws the WRITE
// error of `name` (write_error_number) when the system refuses.
void write_all_bytes(int fd, std::string_view bytes, std::string_view name);

// Whether all the bytes are written, for a text whose failure has nowhere to be reported (the
// report of a failed run, a hint on standard error): the failure is not reported.
bool wrote_all_bytes(int fd, std::string_view bytes);

}  // namespace saotables
