// Replacing a file's content: the new file beside the target, commit, abandon, links, devices.
#include "core/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ordinary_user.hpp"
#include "support/run_error_of.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;
using testing::run_error_of;
using testing::WorkDir;


// Masking with 07777 drops the file type and keeps the set-id and sticky bits beside the usual
// nine. The status starts zeroed, so a file that cannot be read gives 0 and matches none of the
// modes expected below.
mode_t permission_bits(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_mode & 07777;
}

// Passes only if begin_replacement itself raises the error, before anything is written. The error
// must carry the target as the caller spelled it, even when that is a link or an empty name.
void expect_open_error(const std::string& target, int number) {
  const std::optional<RunError> error = run_error_of([&] { begin_replacement(target); });
  ASSERT_TRUE(error.has_value()) << target;
  EXPECT_EQ(error->number, number) << target;
  EXPECT_EQ(error->operation, "OPEN");
  EXPECT_EQ(error->file, target);
}

// The pointers lead into the vector's own storage, so files must not grow or be destroyed while
// they are in use.
std::vector<ReplacementFile*> pointers(std::vector<ReplacementFile>& files) {
  std::vector<ReplacementFile*> each;
  for (ReplacementFile& file : files) each.push_back(&file);
  return each;
}

// Each test gets a working folder of its own, which is why the tests can compare its complete list
// of names.
struct ReplacementFileTest : ::testing::Test {
  WorkDir dir;
  std::string at(const std::string& name) const { return (dir.path / name).string(); }
};

// Written open, the new file has no name where the file system allows that (nothing is left
// of it, whatever ends the process), else a hidden one; set aside it has a hidden name and no
// descriptor; committed, it is the target.
TEST_F(ReplacementFileTest, NewFileAppearsOnlyAtCommit) {
  // A new file's mode depends on the umask; fixing it at 022 makes the 0644 expected below certain
  // (0666 without 022). The old mask is put back at the end.
  const mode_t mask = ::umask(022);
  for (const bool set_aside : {false, true}) {
    SCOPED_TRACE(set_aside);
    {
      ReplacementFile file = begin_replacement(at("tables.txt"));
      write_replacement(file, "first ");
      write_replacement(file, "second\r\n");
      EXPECT_FALSE(dir.exists("tables.txt"));
      if (set_aside) {
        set_aside_replacement(file);
        EXPECT_EQ(file.fd, -1);
      }
      // The file system decides whether the new file can go without a name, so both outcomes are
      // accepted and each is checked in its own way.
      if (file.unnamed) {
        EXPECT_EQ(dir.names(), std::vector<std::string>{});
      } else {
        ASSERT_EQ(dir.names().size(), 1u);
        EXPECT_EQ(dir.names()[0].rfind(".tables.txt.", 0), 0u);  // hidden, beside it
      }
      commit_replacement(file);
      commit_replacement(file);  // a second commit does nothing
    }
    EXPECT_EQ(dir.read("tables.txt"), "first second\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tables.txt"});
    EXPECT_EQ(permission_bits(dir.path / "tables.txt"), 0644u);  // as any new file
    // The second pass must again start without a target, or it would test replacing a file instead
    // of creating one.
    fs::remove(dir.path / "tables.txt");
  }
  ::umask(mask);
}

// The path of the target may be as long as the system takes (4095 bytes); the new file's name
// beside it never makes it fail, whether the file has one while written or not.
TEST_F(ReplacementFileTest, TargetAsLongAsTheSystemTakesIsReplaced) {
  std::string folder = dir.str();
  while (folder.size() < 3800) {
    folder += "/" + std::string(200, 'f');
    ASSERT_TRUE(fs::create_directory(folder));
  }
  // The name fills what the folder leaves of 4095 bytes, less one for the slash: a folder of 3849
  // bytes gets a name of 245.
  const std::string target = folder + "/" + std::string(4095 - folder.size() - 1, 't');
  ASSERT_EQ(target.size(), 4095u);
  // The first pass creates the target, the second replaces it.
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    ReplacementFile file = begin_replacement(target);
    write_replacement(file, exists ? "second" : "first");
    // Setting aside forces a hidden name into the same folder, where one longer than the target's
    // would exceed the limit on paths.
    set_aside_replacement(file);
    commit_replacement(file);
    EXPECT_EQ(WorkDir::read_file(target), exists ? "second" : "first");
  }
  // Only the target may remain after both passes; a hidden file left behind would make this 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The old text is the longer one on purpose: if the new text were written over it in place, the
// old tail would remain and the comparison after the commit would fail.
TEST_F(ReplacementFileTest, OldFileKeepsItsPermissionBitsAndIsReplacedWhole) {
  dir.write("tables.txt", "old tables, longer than the new ones\r\n");
  ::chmod(at("tables.txt").c_str(), 0640);
  ReplacementFile file = begin_replacement(at("tables.txt"));
  write_replacement(file, "new\r\n");
  EXPECT_EQ(dir.read("tables.txt"), "old tables, longer than the new ones\r\n");
  commit_replacement(file);
  EXPECT_EQ(dir.read("tables.txt"), "new\r\n");
  EXPECT_EQ(permission_bits(dir.path / "tables.txt"), 0640u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"tables.txt"});
}

TEST_F(ReplacementFileTest, AbandonedOrDroppedFileLeavesTheOldOneAsItWas) {
  dir.write("tables.txt", "old\r\n");
  {
    ReplacementFile file = begin_replacement(at("tables.txt"));
    write_replacement(file, "half of the new");
    abandon_replacement(file);
    // Abandoning twice must do no harm, and the destructor runs after that as well.
    abandon_replacement(file);
  }
  {
    ReplacementFile file = begin_replacement(at("tables.txt"));
    write_replacement(file, "half of the new");
    // After both moves only assigned still owns the new file, so the three destructors together
    // must remove it once and leave the target alone.
    ReplacementFile moved = std::move(file);  // the moved-from one removes nothing
    ReplacementFile assigned;
    assigned = std::move(moved);
  }  // dropped without commit, as when an exception passes
  {
    // Neither written nor committed: new.txt must not appear, not even empty.
    ReplacementFile never = begin_replacement(at("new.txt"));
  }
  EXPECT_EQ(dir.read("tables.txt"), "old\r\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"tables.txt"});
}

TEST_F(ReplacementFileTest, SymbolicLinksStayAndTheFileTheyNameIsReplaced) {
  fs::create_directory(dir.path / "sub");
  dir.write("sub/tables.txt", "old\r\n");
  fs::create_symlink("tables.txt", dir.path / "sub" / "relative");     // relative to sub/
  fs::create_symlink(dir.path / "sub" / "relative", dir.path / "chain");  // a link to a link
  fs::create_symlink("sub/absent.txt", dir.path / "dangling");
  // The name chain leads to sub/relative, whose text "tables.txt" counts from sub/ and not from
  // the folder of chain or the current one. Both names therefore end at sub/tables.txt.
  for (const char* name : {"chain", "sub/relative"}) {
    ReplacementFile file = begin_replacement(at(name));
    write_replacement(file, std::string("through ") + name);
    commit_replacement(file);
    EXPECT_TRUE(fs::is_symlink(dir.path / name));
    EXPECT_EQ(dir.read("sub/tables.txt"), std::string("through ") + name);
  }
  // A link to an absent file is followed too: the commit creates the file it names, and the link
  // stays a link.
  ReplacementFile file = begin_replacement(at("dangling"));
  write_replacement(file, "created");
  commit_replacement(file);
  EXPECT_TRUE(fs::is_symlink(dir.path / "dangling"));
  EXPECT_EQ(dir.read("sub/absent.txt"), "created");
  EXPECT_EQ(dir.names("sub"),
            (std::vector<std::string>{"absent.txt", "relative", "tables.txt"}));
}

// The numbers tell the causes apart: 6416 for an empty name or a path whose folder is missing or
// is a plain file, 6415 for a folder or a name ending in a slash, 6409 for a link to itself or a
// name too long for the file system. The list of names at the end shows that no failed attempt
// left a file.
TEST_F(ReplacementFileTest, NamesThatCannotBeWrittenAreOpenErrors) {
  fs::create_directory(dir.path / "folder");
  dir.write("file", "");
  fs::create_symlink("loop", dir.path / "loop");
  expect_open_error("", 6416);
  expect_open_error(at("folder"), 6415);
  expect_open_error(at("new-folder/"), 6415);
  expect_open_error(at("missing/tables.txt"), 6416);
  expect_open_error(at("file/tables.txt"), 6416);
  expect_open_error(at("loop"), 6409);
  expect_open_error(at(std::string(300, 'n')), 6409);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"file", "folder", "loop"}));
}

TEST_F(ReplacementFileTest, FileThisProcessMayNotWriteIsNotReplaced) {
  dir.write("tables.txt", "old\r\n");
  fs::create_directory(dir.path / "closed");
  ::chmod(at("tables.txt").c_str(), 0444);
  ::chmod(at("closed").c_str(), 0555);
  ::chmod(dir.str().c_str(), 0777);
  // Permission bits do not hold back root, so the checks run as an ordinary user. The working
  // folder is open to everyone, and a rename needs write permission only on the folder; the
  // refusal of tables.txt must therefore come from its own mode 0444, and that of new.txt from its
  // folder.
  const bool ran = testing::as_ordinary_user([&] {
    expect_open_error(at("tables.txt"), 6414);
    expect_open_error(at("closed/new.txt"), 6414);
  });
  if (!ran) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(dir.read("tables.txt"), "old\r\n");
  EXPECT_EQ(dir.names("closed"), std::vector<std::string>{});
}

TEST_F(ReplacementFileTest, FailedRenameRemovesTheNewFileAndReportsIt) {
  dir.write("tables.txt", "old\r\n");
  ReplacementFile file = begin_replacement(at("tables.txt"));
  write_replacement(file, "new\r\n");
  // The target turns into a folder that is not empty before the commit: rename must refuse.
  fs::remove(dir.path / "tables.txt");
  fs::create_directories(dir.path / "tables.txt" / "inside");
  // The error comes from the commit, so its operation is WRITE and not OPEN. The object file is
  // still alive when the names are checked below, so the commit itself must have removed the new
  // file, not the destructor.
  const std::optional<RunError> error = run_error_of([&] { commit_replacement(file); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->operation, "WRITE");
  EXPECT_EQ(error->file, at("tables.txt"));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"tables.txt"});
}

// Files written together (the exports) replace their old selves together, each whole.
TEST_F(ReplacementFileTest, FilesWrittenTogetherAreCommittedTogether) {
  fs::create_directories(dir.path / "sub");
  dir.write("a.txt", "old a");
  {
    std::vector<ReplacementFile> files;
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt"}) {
      files.push_back(begin_replacement(at(name)));
      write_replacement(files.back(), std::string("new ") + name);
      start_flushing(files.back());
    }
    // A target without a rename step must not disturb the others in the group.
    files.push_back(begin_replacement("/dev/null"));  // written directly, just closed
    write_replacement(files.back(), "discarded");
    // Until the group is committed, no target has changed or appeared, although all the new
    // contents are written.
    EXPECT_EQ(dir.read("a.txt"), "old a");
    EXPECT_FALSE(dir.exists("b.txt"));
    commit_replacements(pointers(files));
    commit_replacements(pointers(files));  // a second commit does nothing
  }
  EXPECT_EQ(dir.read("a.txt"), "new a.txt");
  EXPECT_EQ(dir.read("b.txt"), "new b.txt");
  EXPECT_EQ(dir.read("sub/c.txt"), "new sub/c.txt");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
  EXPECT_EQ(dir.names("sub"), std::vector<std::string>{"c.txt"});
}

TEST_F(ReplacementFileTest, AFailedCommitOfFilesWrittenTogetherRemovesWhatIsNotRenamed) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) dir.write(name, "old");
  std::vector<ReplacementFile> files;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    files.push_back(begin_replacement(at(name)));
    write_replacement(files.back(), "new");
  }
  // b.txt turns into a folder that is not empty: its rename must fail.
  fs::remove(dir.path / "b.txt");
  fs::create_directories(dir.path / "b.txt" / "inside");
  // The group is committed in the order of the pointers and is not undone on failure: a.txt stays
  // new, b.txt raises the error, c.txt keeps its old content. The vector still holds all three
  // files during the checks, so the hidden files of b.txt and c.txt must go within the failing
  // call.
  const std::optional<RunError> error = run_error_of([&] { commit_replacements(pointers(files)); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->operation, "WRITE");
  EXPECT_EQ(error->file, at("b.txt"));
  EXPECT_EQ(dir.read("a.txt"), "new");  // renamed before the failure: whole
  EXPECT_EQ(dir.read("c.txt"), "old");  // not reached: as it was
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(ReplacementFileTest, DevicesAndFifosAreWrittenDirectly) {
  {
    ReplacementFile file = begin_replacement("/dev/null");
    EXPECT_TRUE(file.direct);
    write_replacement(file, "discarded");
    commit_replacement(file);
  }
  // Every write to /dev/full fails for lack of space, so the error must come from
  // write_replacement already and not wait for the commit. The check is left out where the device
  // is missing.
  if (::access("/dev/full", W_OK) == 0) {
    ReplacementFile file = begin_replacement("/dev/full");
    const std::optional<RunError> error = run_error_of([&] { write_replacement(file, "x"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, 6422);
  }
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  // The reader comes first: opening a fifo for writing normally blocks until someone reads it,
  // while O_NONBLOCK lets this open return without a writer.
  const int reader = ::open(at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ReplacementFile file = begin_replacement(at("fifo"));
  write_replacement(file, "through the fifo");
  commit_replacement(file);
  char bytes[32] = {};
  // The text is 16 bytes long and waits in the fifo after the commit, as the reader is still open.
  // The zeroed buffer of 32 ends the string.
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 16);
  EXPECT_EQ(std::string(bytes), "through the fifo");
  ::close(reader);
  // No new file was put beside the fifo, and its name is still there.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"fifo"});
}

}  // namespace
}  // namespace saotables
