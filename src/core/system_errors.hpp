// The run-time error numbers of the system's failures to open and to write a file.
#pragma once

namespace saotables {

// The number of a failure of open(2) with this errno: F6416 (no such file or folder), F6414
// (access not allowed), F6415 (a directory), F6409 (illegal name), F6418 (too many open
// files), F6422 (no space left), F6420 for any other failure.
int open_error_number(int error_number);

// The number of a failed write: F6422 when the device, the quota or the file-size limit is
// full, F6421 when writing is not
// allowed, F6423 for any other failure.
int write_error_number(int error_number);

}  // namespace saotables
