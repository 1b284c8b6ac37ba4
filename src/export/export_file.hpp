// One export file being written into the export folder.
#pragma once

#include <string>
#include <string_view>

namespace saotables {

// Creates the folder (and the folders above it) where it is missing. A folder that cannot be
// made, or a name that is no folder, throws the OPEN error naming it.
void make_export_folder(const std::string& folder);

// The path of a file in the folder, as error reports name it.
std::string export_path(const std::string& folder, std::string_view name);

// A file of the export folder, replacing one of that name. Failures throw the OPEN or WRITE
// error naming the file's path.
class ExportFile {
 public:
  ExportFile(const std::string& folder, std::string_view name);
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile();

  void write(std::string_view bytes);
  // Ends the file: everything written is in it.
  void commit();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace saotables
