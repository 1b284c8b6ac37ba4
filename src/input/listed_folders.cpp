/*
 * Keeps a set of folders as one hash table of inode numbers for each device, so that insert can
 * tell a new folder from one already held. insert finds the device by a plain search, then
 * insert_inode probes its table, calling grow first when it is too full. Nothing is removed, so a
 * probe may stop at the first free place.
 */
#include "input/listed_folders.hpp"

#include <cstdint>
#include <utility>

namespace saotables {

namespace {

constexpr std::size_t kFirstPlaces = 64;

std::size_t first_place(ino_t inode, std::size_t places) {
  // Fibonacci hashing: inode numbers given out in a row spread over the table.
  const std::uint64_t mixed = static_cast<std::uint64_t>(inode) * 0x9e3779b97f4a7c15U;
  return static_cast<std::size_t>(mixed >> 32) & (places - 1);
}

}  // namespace

bool ListedFolders::insert(const FileIdentity& folder) {
  for (Device& device : devices_) {
    if (device.device == folder.device) return insert_inode(device, folder.inode);
  }
  devices_.push_back(Device{folder.device, {}, 0, false});
  return insert_inode(devices_.back(), folder.inode);
}

std::size_t ListedFolders::size() const {
  std::size_t folders = 0;
  for (const Device& device : devices_) {
    folders += device.count + (device.has_inode_zero ? 1 : 0);
  }
  return folders;
}

bool ListedFolders::insert_inode(Device& device, ino_t inode) {
  // Inode 0 can't go into the table, where 0 marks a free place.
  if (inode == 0) return !std::exchange(device.has_inode_zero, true);
  // At most three quarters full.
  if ((device.count + 1) * 4 > device.inodes.size() * 3) grow(device);
  const std::size_t mask = device.inodes.size() - 1;
  // The places left free end this loop: an insert that finds 48 of 64 taken doubles the table
  // first.
  for (std::size_t place = first_place(inode, device.inodes.size());; place = (place + 1) & mask) {
    if (device.inodes[place] == inode) return false;
    if (device.inodes[place] == 0) {
      device.inodes[place] = inode;
      ++device.count;
      return true;
    }
  }
}

void ListedFolders::grow(Device& device) {
  std::vector<ino_t> old = std::move(device.inodes);
  device.inodes.assign(old.empty() ? kFirstPlaces : old.size() * 2, 0);
  const std::size_t mask = device.inodes.size() - 1;
  for (const ino_t inode : old) {
    if (inode == 0) continue;
    // Places depend on the table's size, so each inode is placed afresh.
    std::size_t place = first_place(inode, device.inodes.size());
    while (device.inodes[place] != 0) place = (place + 1) & mask;
    device.inodes[place] = inode;
  }
}

}  // namespace saotables
