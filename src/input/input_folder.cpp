/*
 * Lists one folder's SAO and XML files, and on request its subfolders, into a shared pool of
 * NUL-ended names with one offset per name. Each directory entry is tested by name first and by
 * type after, so that a stat is made only where the entry's own type does not settle it. Names are
 * appended as readdir gives them, and the new offsets are sorted at the end.
 */
#include "input/input_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <span>
#include <string_view>

#include "core/run_error.hpp"
#include "core/system_errors.hpp"
#include "input/name_order.hpp"

namespace saotables {

namespace {

// Only the name is folded to lower case, ASCII letters alone, so the suffix must be given in lower
// case: "A.XML" ends in ".xml".
bool ends_in(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

[[noreturn]] void fail_folder(int number, const std::string& folder) {
  throw make_error(number, "OPEN", folder, folder);
}

// Whether the entry is a regular file, or a link to one.
bool is_regular_file(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  // Some file systems report DT_UNKNOWN, so those entries need a stat as links do; flag 0 follows
  // the link, and a dangling one counts as no file.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return ::fstatat(folder_fd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

// Whether the entry is a folder, or a link to one.
bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  return ::fstatat(folder_fd, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void fail_without_sao_files(const std::string& folder, bool has_subfolders) {
  RunError error = make_error(kErrorFileNotFound, "OPEN", folder, folder);
  error.message = "file not found: no .sao, .sao.gz, .xml or .xml.gz file in the folder";
  if (has_subfolders) error.message += "; it has subfolders, which -r reads too";
  throw error;
}

bool is_sao_file_name(std::string_view name) {
  return ends_in(name, ".sao") || ends_in(name, ".sao.gz") || ends_in(name, ".xml") ||
         ends_in(name, ".xml.gz");
}

void list_sao_files(int folder_fd, const std::string& folder, std::string& names,
                    std::vector<std::uint32_t>& offsets, bool subfolders) {
  // The listing gets its own descriptor: closedir closes it, folder_fd stays the caller's.
  const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) fail_folder(open_error_number(errno), folder);
  const std::unique_ptr<DIR, FolderCloser> listing(::fdopendir(listing_fd));
  if (!listing) {
    ::close(listing_fd);
    fail_folder(open_error_number(errno), folder);
  }
  // The caller's lists may already hold names: those before this index are neither counted nor
  // sorted again.
  const std::size_t first = offsets.size();
  bool unread_subfolder = false;  // without `subfolders`: one that -r would read
  for (;;) {
    // readdir returns null both at the end and on failure, and the tests below may set errno, so
    // it is cleared before every call.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    bool listed = is_sao_file_name(name) && is_regular_file(folder_fd, *entry);
    // Skipping names with a leading dot also keeps "." and ".." out. Without `subfolders`, the
    // search for a folder stops at the first one found.
    const bool subfolder = !listed && !name.starts_with('.') &&
                           (subfolders || !unread_subfolder) && is_folder(folder_fd, *entry);
    if (subfolder && !subfolders) {  // only noted, for the report of a folder without files
      unread_subfolder = true;
      continue;
    }
    if (!listed && !subfolder) continue;
    // From empty lists, b.sao and then the folder sub give "b.sao", NUL, "sub/", NUL, with offsets
    // 0 and 6; the slash marks a folder.
    offsets.push_back(static_cast<std::uint32_t>(names.size()));
    names.append(name);
    if (subfolder) names.push_back('/');
    names.push_back('\0');
  }
  if (errno != 0) fail_folder(open_error_number(errno), folder);
  // With `subfolders`, an empty folder is no error here.
  if (offsets.size() == first && !subfolders) fail_without_sao_files(folder, unread_subfolder);
  sort_in_byte_order(names, std::span(offsets).subspan(first));
}

}  // namespace saotables
