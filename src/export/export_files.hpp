// The files of an export family (a month's folder, an archive's overview): one list of names,
// each with the writer of its bytes, that both names the files (for the guard of what a run
// may not write over) and writes them, so that no file is written that the list does not name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/replacement_file.hpp"
#include "export/characteristic_labels.hpp"
#include "export/write_part.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// An SVG plot as a file of its own: the XML declaration, the <svg> element that `plot`
// writes, a line end; handed to `write` in parts as they fill.
void write_svg_file(const WritePart& write, const std::function<void(XmlWriter&)>& plot);

// A file of the family whose content is `Content`: its name in the folder and how its bytes
// are written.
template <typename Content>
struct ExportFile {
  std::string name;
  std::function<void(const Content&, const WritePart&)> write;
};

// A kind of plot made for each characteristic: the files <prefix><name>.svg, each the <svg>
// that plot(content, k, svg) writes.
template <typename Content>
struct PlotKind {
  std::string prefix;
  void (*plot)(const Content&, int, XmlWriter&);
};

// Every family has the same shape: its data files (`leading`), each kind of plot for every
// characteristic in turn, then its page, index.html.
template <typename Content>
std::vector<ExportFile<Content>> family_files(std::vector<ExportFile<Content>> leading,
                                              const std::vector<PlotKind<Content>>& plots,
                                              void (*page)(const Content&, const WritePart&)) {
  for (const PlotKind<Content>& kind : plots) {
    for (int k = 1; k <= kCharacteristics; ++k) {
      leading.push_back({kind.prefix + characteristic_labels()[k].file_stem + ".svg",
                         [plot = kind.plot, k](const Content& content, const WritePart& write) {
                           write_svg_file(write, [&](XmlWriter& svg) { plot(content, k, svg); });
                         }});
    }
  }
  leading.push_back({"index.html", page});
  return leading;
}

template <typename Content>
std::vector<std::string> export_names(const std::vector<ExportFile<Content>>& files) {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const ExportFile<Content>& file : files) names.push_back(file.name);
  return names;
}

// Writes the file `name` of `folder` as a new file beside the one it replaces, its parts given
// by write_parts, and sets it aside (closed), waiting to be committed. Failures throw the
// OPEN or WRITE error naming the file.
ReplacementFile write_export_file(const std::string& folder, std::string_view name,
                                  const std::function<void(const WritePart&)>& write_parts);

// Writes the files 0 .. count-1, file i by write_file(i), which returns it set aside beside
// its target. With `at_once` above 1, up to that many are written at a time, on threads of
// their own, each taking the next file of the list not yet taken. `files` receives them in the
// list's order, also on a failure, so that what was written goes with the vector. A failure
// stops the taking of further files; the error thrown is that of the first failed file in the
// list's order.
void write_files_at_once(std::size_t count, std::size_t at_once,
                         const std::function<ReplacementFile(std::size_t)>& write_file,
                         std::vector<ReplacementFile>& files);

// How many files of a family to write at a time for content of `soundings` soundings: one for
// a small month, whose files take less than the starting of threads would; else as many as
// there are cpus, up to four.
std::size_t export_files_at_once(long soundings);

// Writes every file of the list (see write_files_at_once), each set aside beside its target.
template <typename Content>
void write_export_files(const std::string& folder, const std::vector<ExportFile<Content>>& list,
                        const Content& content, std::vector<ReplacementFile>& files,
                        std::size_t at_once = 1) {
  write_files_at_once(
      list.size(), at_once,
      [&](std::size_t i) {
        const ExportFile<Content>& file = list[i];
        return write_export_file(folder, file.name,
                                 [&](const WritePart& write) { file.write(content, write); });
      },
      files);
}

}  // namespace saotables
