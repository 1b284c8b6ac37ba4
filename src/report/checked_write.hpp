// Writing bytes to a file descriptor with every failure reported as the WRITE error of the
// file it names.
#pragma once

#include <string_view>

namespace saotables {

// The run-time error number of a failed write: F6422 when the device is full, F6421 when
// writing is not allowed, F6423 for any other failure.
int write_error_number(int error_number);

// Writes all the bytes, again after an interruption or a partial write. Throws the WRITE
// error of `name` when the system refuses.
void write_all_bytes(int fd, std::string_view bytes, std::string_view name);

}  // namespace saotables
