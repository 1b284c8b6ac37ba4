// The SAO files of a folder: a folder given as input stands for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace saotables {

// Whether a file name ends in ".sao" or ".sao.gz", in any case.
bool is_sao_file_name(std::string_view name);

// The paths (folder, "/", name) of the regular files in the open folder folder_fd whose names
// are SAO file names, in byte order of their names; subfolders are not looked into. A folder
// without one is F6416 naming the folder; a folder that cannot be listed is its open error.
// folder_fd stays open.
std::vector<std::string> sao_files_in_folder(int folder_fd, const std::string& folder);

}  // namespace saotables
