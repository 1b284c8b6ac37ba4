#include "export/export_files.hpp"

#include "export/export_folder.hpp"

namespace saotables {

ReplacementFile write_export_file(const std::string& folder, std::string_view name,
                                  const std::function<void(const WritePart&)>& write_parts) {
  ReplacementFile file = begin_replacement(export_path(folder, name));
  write_parts([&file](std::string_view part) { write_replacement(file, part); });
  set_aside_replacement(file);
  return file;
}

void write_svg_file(const WritePart& write, std::string_view svg) {
  write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  write(svg);
  write("\n");
}

}  // namespace saotables
