// A run's hold on the folder it writes an archive into (the export folder, a template's
// folder of tables): an advisory lock for as long as the run lasts, so that two runs writing
// into one folder at once take turns; the second waits, saying so once.
#pragma once

#include <string>
#include <vector>

#include "report/console.hpp"

namespace saotables {

class FolderLocks {
 public:
  FolderLocks() = default;
  ~FolderLocks();
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Locks the folder where it exists and is not locked already (as another name of one):
  // where another run holds it, says so on `notices` and waits for it. A folder that cannot
  // be opened or locked (a file system without locks) is written without one.
  void lock(const std::string& folder, Console& notices);

 private:
  std::vector<int> fds_;
};

// The folder a template's names begin in: the folder of the part before its first field ("."
// for a name without one).
std::string template_folder(const std::string& output_template);

}  // namespace saotables
