// The SAO files of a folder (SAO text and SAO-XML): a folder given as input stands for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace saotables {

// Whether a file name ends in ".sao", ".sao.gz", ".xml" or ".xml.gz", in any case (each file is
// read by its content, whatever its name).
bool is_sao_file_name(std::string_view name);

// Appends the names of the regular files in the open folder folder_fd whose names are SAO file
// names to `names`, each ended by a NUL byte, and their offsets there to `offsets`, in byte order
// of the names. With `subfolders`, the names of its subfolders (and links to folders) that do
// not begin with "." are listed among them, each with a "/" at its end: in the byte order of
// the paths below the folder. Without, a folder without an SAO file is F6416 naming the
// folder. A folder that cannot be listed is its open error. folder_fd stays open.
void list_sao_files(int folder_fd, const std::string& folder, std::string& names,
                    std::vector<std::uint32_t>& offsets, bool subfolders = false);

// F6416 naming the folder, "no .sao, .sao.gz, .xml or .xml.gz file in the folder"; for a folder
// that has subfolders, with a word that -r reads them too.
[[noreturn]] void fail_without_sao_files(const std::string& folder, bool has_subfolders = false);

}  // namespace saotables
