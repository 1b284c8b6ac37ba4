/*
 * Holds one open directory descriptor for each folder asked for, with an exclusive flock on it
 * where one is granted, until the FolderLocks object goes.
 */
#include "writing/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_identity.hpp"

namespace saotables {

void FolderLocks::lock(const std::string& folder, Console& notices) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  for (const int held : fds_) {
    struct stat held_status {};
    if (::fstat(fd, &status) == 0 && ::fstat(held, &held_status) == 0 &&
        same_file(status, held_status)) {
      ::close(fd);  // one folder: a second lock of it would wait for the first
      return;
    }
  }
  // Kept before the lock is tried, so that the destructor closes it whichever way flock turns out.
  fds_.push_back(fd);
  // Tried without waiting first, so that the notice appears only where there is something to wait
  // for.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
  write_console_record(notices, " Waiting for another run writing into " + folder);
  console_end_run(notices);
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLocks::~FolderLocks() {
  for (const int fd : fds_) ::close(fd);  // and the locks with them
}

// "out/{year}/t.txt" gives "out", "/{year}.txt" gives "/" and "t{year}.txt" gives ".".
std::string template_folder(const std::string& output_template) {
  const std::string fixed = output_template.substr(0, output_template.find('{'));
  const std::size_t slash = fixed.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fixed.substr(0, slash);
}

}  // namespace saotables
