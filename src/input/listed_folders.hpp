// The folders listed under -r, by device and inode: whether a folder is met again (through a
// loop of links, or a second way into it), found at once however many there are, in 11 to 21
// bytes a folder (a table of inode numbers for each device, open addressing).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "core/file_identity.hpp"

namespace saotables {

class ListedFolders {
 public:
  // Adds the folder; false when it was listed before.
  bool insert(const FileIdentity& folder);
  std::size_t size() const;

 private:
  struct Device {
    dev_t device = 0;
    std::vector<ino_t> inodes;  // a power of two of them; 0 is a free place
    std::size_t count = 0;      // inodes held, besides inode 0
    bool has_inode_zero = false;
  };
  static bool insert_inode(Device& device, ino_t inode);
  static void grow(Device& device);

  std::vector<Device> devices_;  // mostly one
};

}  // namespace saotables
