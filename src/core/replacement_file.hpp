// Writing a file's new content without ever leaving it damaged. The bytes go to a new file in
// the target's folder, which takes the target's name only once its last byte is written and
// flushed to the disk, with the old file's permission bits. Where the file system allows it
// the new file has no name at all while it is written (O_TMPFILE), so that nothing of it is
// left whatever ends the run; elsewhere it has a hidden name beside the target. A failure, an
// exception or an ending signal (see removal_on_signal.hpp) removes the new file and leaves the
// old one as it was. A symbolic link as target keeps pointing where it did: the file it points
// to is replaced. A target that exists and is no regular file (a device, a FIFO) is opened
// for writing only and written directly, and so is a file mounted on its own (see renamable),
// emptied first.
//
//   ReplacementFile file = begin_replacement("out/month.csv");  // throws OPEN errors
//   write_replacement(file, bytes);                             // throws WRITE errors
//   commit_replacement(file);                                   // throws WRITE errors
//
// A file not committed is abandoned when it goes out of scope.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace saotables {

struct ReplacementFile {
  int fd = -1;            // open for writing; -1 once set aside, committed or abandoned
  std::string name;       // the name in error reports: the target as given
  std::string target;     // the name renamed over: the target with its symbolic links followed
  std::string folder;     // the target's folder ("dir/sub/", "" for the current one)
  std::string hidden;     // the new file's hidden name in that folder, while it has one
  bool unnamed = false;   // the new file is open and has no name yet
  bool direct = false;    // the target itself is written (a device, a FIFO, a mounted file)
  bool pending = false;   // a new file waits to take the target's place
  int removal_slot = -1;  // the hidden name's registration for removal on a signal

  ReplacementFile() = default;
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();
};

// Creates the new, empty file beside `target`, or opens a target that is a device or a FIFO.
// Throws the OPEN error of `target`: F6415 for a directory, F6414 for an existing file this
// process may not write, and the error of creating the new file (F6416 when the folder does
// not exist, F6414 when it may not be written, ...). However long the target's name, the new
// file's never makes it fail.
ReplacementFile begin_replacement(const std::string& target);

// Whether a new file renamed over `target` (its links followed) would take its place: not for
// a file mounted on its own (a bind mount, as containers give single files), which a rename
// cannot reach. True for a name that leads to no file yet.
bool renamable(const std::string& target);

// Appends the bytes; throws the WRITE error of the target (F6422 disk full, F6423 ...).
void write_replacement(ReplacementFile& file, std::string_view bytes);

// For files written one after the other and committed together: the complete new file gets
// its hidden name, starts for the disk and is closed, so that it holds no descriptor until
// the commit. A target written directly is closed. Throws the WRITE error; on failure the new
// file is removed.
void set_aside_replacement(ReplacementFile& file);

// Flushes the new file to the disk (fsync) and renames it over the target; the folder is
// flushed too. On failure the new file is removed, the old one stays, and the WRITE error is
// thrown. A target written directly is just closed.
void commit_replacement(ReplacementFile& file);

// Commits files written together (the tables and the exports of a month) at once: each new
// file is flushed to the disk, then all are renamed over their targets with the signals held
// off (a signal leaves all the old files or all the new ones), then each folder is flushed
// once; a file committed or abandoned before is passed over. On a failure before the renames
// every new file is removed and every target stays as it was; the first failure's WRITE error
// is thrown.
void commit_replacements(std::span<ReplacementFile* const> files);

// Starts writing the new file's bytes to the disk without waiting, so that its flush at the
// commit finds less to do. A hint: nothing happens where the system does not take it.
void start_flushing(const ReplacementFile& file) noexcept;

// Closes and removes the new file; the target stays as it was. Does nothing the second time.
void abandon_replacement(ReplacementFile& file) noexcept;

}  // namespace saotables
