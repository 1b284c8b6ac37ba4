// The folders listed under -r: a folder is found again by its device and inode, whatever the
// inode numbers (in a row, far apart, 0) and however many folders and devices there are.
#include "input/listed_folders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace saotables {
namespace {

TEST(ListedFolders, AFolderIsFoundAgainOnItsOwnDeviceOnly) {
  ListedFolders listed;
  EXPECT_TRUE(listed.insert({1, 0}));  // an inode 0 is a folder like any other
  EXPECT_FALSE(listed.insert({1, 0}));
  EXPECT_TRUE(listed.insert({2, 0}));
  EXPECT_TRUE(listed.insert({1, 7}));
  EXPECT_TRUE(listed.insert({2, 7}));
  EXPECT_FALSE(listed.insert({2, 7}));
  EXPECT_TRUE(listed.insert({3, ~ino_t{0}}));
  EXPECT_FALSE(listed.insert({3, ~ino_t{0}}));
  EXPECT_EQ(listed.size(), 5U);
}

TEST(ListedFolders, ManyFoldersAgreeWithASetOfThem) {
  // Inode numbers as file systems give them out: in a row, in steps of a power of two (which
  // a poor hash puts in one place), and at random; over three devices, each met twice.
  std::mt19937_64 random(27);
  std::vector<FileIdentity> folders;
  for (ino_t k = 0; k < 60000; ++k) folders.push_back({dev_t{64769}, 2 + k});
  for (ino_t k = 0; k < 30000; ++k) folders.push_back({dev_t{2049}, k << 12});
  for (int k = 0; k < 30000; ++k) folders.push_back({dev_t{41}, random() % 100000});
  const std::size_t first = folders.size();
  for (std::size_t k = 0; k < first; k += 7) folders.push_back(folders[k]);
  std::shuffle(folders.begin(), folders.end(), random);
  ListedFolders listed;
  std::set<std::pair<dev_t, ino_t>> model;
  for (const FileIdentity& folder : folders) {
    const bool added = model.emplace(folder.device, folder.inode).second;
    ASSERT_EQ(listed.insert(folder), added) << folder.device << " " << folder.inode;
  }
  EXPECT_EQ(listed.size(), model.size());
}

}  // namespace
}  // namespace saotables
