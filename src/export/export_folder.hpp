// The folder the exports go to.
#pragma once

#include <string>
#include <string_view>

namespace saotables {

// Creates the folder (and the folders above it) where it is missing. A folder that cannot be
// made, or a name that is no folder, throws the OPEN error naming it.
void make_export_folder(const std::string& folder);

// The path of a file in the folder, as error reports name it.
std::string export_path(const std::string& folder, std::string_view name);

}  // namespace saotables
