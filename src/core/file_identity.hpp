// Whether two names lead to one file: the file system's device and inode of each. The one
// place where files are told apart: the outputs of a run from each other and from its inputs,
// and the folders of the inputs from those listed before (a loop of links).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>

namespace saotables {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

inline FileIdentity identity_of(const struct stat& status) {
  return {status.st_dev, status.st_ino};
}

inline bool same_file(const struct stat& a, const struct stat& b) {
  return identity_of(a) == identity_of(b);
}

}  // namespace saotables
