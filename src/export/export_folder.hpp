// The folder the exports go to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace saotables {

// The folders a run made for its exports, from the top down. Unless kept, they are removed
// again (each where it is empty: what this run made and nothing else) when this goes, and by
// a signal that ends the run.
struct MadeFolders {
  std::vector<std::string> paths;
  std::vector<int> removal_slots;

  MadeFolders() = default;
  MadeFolders(MadeFolders&& other) noexcept;
  MadeFolders& operator=(MadeFolders&&) = delete;
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders();
};

// Creates the folder (and the folders above it) where it is missing. A folder that cannot be
// made, or a name that is no folder, throws the OPEN error naming it (and what was made on the
// way is removed).
MadeFolders make_export_folder(const std::string& folder);

// Creates the folders above the file `name` where they are missing. A failure throws the OPEN
// error naming the file: a file where a folder should be is F6415 "... is not a folder", a
// folder on the way that goes away F6416 "no such folder ...".
MadeFolders make_folders_of_file(const std::string& name);

// The folders stay: the exports are in them.
void keep_made_folders(MadeFolders& made) noexcept;

// The folders that now hold a file stay; those made and left empty go again, the deepest
// first (a name through "a/b/.." passes through a folder b it never writes into).
void keep_folders_in_use(MadeFolders& made) noexcept;

// The path of a file in the folder, as error reports name it.
std::string export_path(const std::string& folder, std::string_view name);

}  // namespace saotables
