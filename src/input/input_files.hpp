// Opening an input file under the name the operator gave, or in an open folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace saotables {

// Opens an existing file for reading only; a missing file is F6416, a directory F6415.
// *status, when given, is the file's status.
int open_input_file(const std::string& name, struct stat* status = nullptr);

// The same for the file `relative` in the open folder folder_fd; the errors name `name`.
int open_input_file_at(int folder_fd, const char* relative, const std::string& name,
                       struct stat* status);

// The size of a regular file of this status, 0 for any other (its size tells nothing).
long long regular_file_size(const struct stat& status);

}  // namespace saotables
