// The inputs of a run: what a folder stands for (its SAO files, in byte order of their names,
// regular files only, not recursive), standard input, and the errors of names that cannot be
// used, each naming the file or folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_error.hpp"
#include "input/input_folder.hpp"
#include "input/month_inputs.hpp"
#include "support/run_error_of.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

// How a name "-" is taken: kStdin makes it standard input, kFileName leaves it the name of a file.
constexpr InputDash kStdin = InputDash::standard_input;
constexpr InputDash kFileName = InputDash::file_name;

using testing::run_error_of;
using testing::WorkDir;

// ASSERT_TRUE leaves only this helper, before the empty optional is read; the calling test goes on
// to its next check. The same name is expected as file and as location, with no line number after
// it: the error comes from opening, before a line is read.
void expect_open_error(const std::optional<RunError>& error, int number, const std::string& name,
                       const std::string& message) {
  ASSERT_TRUE(error.has_value()) << "no error, expected F" << number;
  EXPECT_EQ(error->number, number);
  EXPECT_EQ(error->operation, "OPEN");
  EXPECT_EQ(error->file, name);
  EXPECT_EQ(error->location, name);
  EXPECT_EQ(error->message, message);
}

// Compared whole, so a change in the wording of the message must be made here too. The hint about
// -r is expected after it, joined by "; ".
const char* const kNoSaoFile =
    "file not found: no .sao, .sao.gz, .xml or .xml.gz file in the folder";

// The ending alone decides, so ".sao" passes with nothing before its dot, while "sao" and
// "a.saogz" fail for want of a dot.
TEST(SaoFileName, EndsInSaoOrXmlWithOrWithoutGzInAnyCase) {
  for (const char* name : {"a.sao", "A.SAO", "x.Sao", "b.sao.gz", "B.SAO.GZ", "c.sAo.Gz", ".sao",
                           "TR169_2020095001500.SAO", "MHJ45_2025246_SAO.XML", "d.xml", "e.Xml.gZ",
                           ".xml"}) {
    EXPECT_TRUE(is_sao_file_name(name)) << name;
  }
  for (const char* name : {"a.sa", "a.saoo", "a.sao.bak", "a.gz", "a.sao.gzip", "sao", "a_sao",
                           "a.sao.gz.txt", "a.saogz", "", "a.xm", "a.xml.bak", "a.xmlgz", "xml"}) {
    EXPECT_FALSE(is_sao_file_name(name)) << name;
  }
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty "month" folder
// in a WorkDir of its own.
struct Folder : ::testing::Test {
  WorkDir dir;
  // Without a slash at the end; tests of that spelling add one themselves.
  std::string month() const { return (dir.path / "month").string(); }
  void SetUp() override { std::filesystem::create_directory(dir.path / "month"); }
  // The paths of the inputs the names stand for.
  static std::vector<std::string> paths(const MonthInputs& inputs) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < input_count(inputs); ++i) files.push_back(input_path(inputs, i));
    return files;
  }
  // An error fails the test here and gives an empty list. ADD_FAILURE is used because the fatal
  // FAIL returns no value and does not compile in a function that has a result.
  std::vector<std::string> listed(const std::string& folder) const {
    std::vector<std::string> files;
    const std::optional<RunError> error =
        run_error_of([&] { files = paths(open_month_inputs({folder}, kStdin)); });
    if (error) ADD_FAILURE() << format_report(*error);
    return files;
  }
};

TEST_F(Folder, SaoFilesInByteOrderOfTheirNames) {
  // The order expected is that of byte values, not of numbers or letters: '1' (0x31) comes before
  // '9' (0x39), so "10.sao" precedes "9.sao"; 'S' (0x53) comes before 's' (0x73), so "a.Sao.GZ"
  // precedes "a.sao"; and 0xc3 follows all of ASCII. The last four names have no SAO ending and
  // must be missing from the list.
  for (const char* name : {"b.sao", "A.SAO", "a.sao", "a.Sao.GZ", "10.sao", "9.sao",
                           "\xc3\xa9t\xc3\xa9.sao", "notes.txt", "x.sao.bak", "x.gz", "sao"}) {
    dir.write(std::string("month/") + name, "");
  }
  const std::string m = month() + "/";
  const std::vector<std::string> expected{m + "10.sao", m + "9.sao", m + "A.SAO", m + "a.Sao.GZ",
                                          m + "a.sao", m + "b.sao", m + "\xc3\xa9t\xc3\xa9.sao"};
  EXPECT_EQ(listed(month()), expected);
  EXPECT_EQ(listed(month() + "/"), expected) << "one slash between folder and name";
}

TEST_F(Folder, RegularFilesOnlyAndNotItsSubfolders) {
  dir.write("month/day1.sao", "");
  std::filesystem::create_directory(dir.path / "month" / "day2.sao");
  // Would show up as "day2.sao/inner.sao" if the listing went down without -r.
  dir.write("month/day2.sao/inner.sao", "");
  // Links are judged by what they lead to: this one reaches a regular file and is kept, the next
  // two reach a folder and nothing at all and are dropped.
  std::filesystem::create_symlink("day1.sao", dir.path / "month" / "link.sao");
  std::filesystem::create_symlink("day2.sao", dir.path / "month" / "folder-link.sao");
  std::filesystem::create_symlink("missing.sao", dir.path / "month" / "dangling.sao");
  // Opening a FIFO to read waits for a writer, so a listing that opened it to find out its type
  // would hang here.
  ASSERT_EQ(::mkfifo((dir.path / "month" / "pipe.sao").c_str(), 0600), 0);
  EXPECT_EQ(listed(month()), (std::vector<std::string>{month() + "/day1.sao",
                                                        month() + "/link.sao"}));
}

TEST_F(Folder, WithoutSaoFileIsAnErrorNamingTheFolder) {
  const std::string folder = month();
  // Lists the folder anew at each call, so each check sees the tree as the lines before it left
  // it.
  const auto list = [&] { return run_error_of([&] { open_month_inputs({folder}, kStdin); }); };
  expect_open_error(list(), 6416, folder, kNoSaoFile);  // empty
  dir.write("month/readme.txt", "");
  std::filesystem::create_directory(dir.path / "month" / ".snapshot");
  expect_open_error(list(), 6416, folder, kNoSaoFile);  // other files, a folder -r passes over
  // A subfolder, or a link to one: -r would read it.
  const std::string with_subfolders =
      std::string(kNoSaoFile) + "; it has subfolders, which -r reads too";
  // Outside "month", so that the link is the only way to it and the hint must come from the link
  // itself.
  std::filesystem::create_directory(dir.path / "elsewhere");
  std::filesystem::create_directory_symlink(dir.path / "elsewhere", dir.path / "month" / "link");
  expect_open_error(list(), 6416, folder, with_subfolders);
  // A folder whose own name ends in ".sao" counts as a subfolder, not as an input.
  std::filesystem::create_directory(dir.path / "month" / "sub.sao");
  dir.write("month/sub.sao/a.sao", "");
  expect_open_error(list(), 6416, folder, with_subfolders);
  // With -r, subfolders without an SAO file at any depth: nothing to suggest.
  std::filesystem::remove_all(dir.path / "month" / "sub.sao");
  // The link to the empty "elsewhere" is still there, so this run has a subfolder to go into and
  // still finds no file.
  const std::optional<RunError> recursive =
      run_error_of([&] { open_month_inputs({folder}, kStdin, true); });
  expect_open_error(recursive, 6416, folder, kNoSaoFile);
}

// The number of open descriptors of the process.
std::size_t open_descriptors() {
  // The iterator holds a descriptor of its own while it counts, so the result is one too high each
  // time; only the comparison of two counts means something.
  const std::filesystem::directory_iterator entries("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST_F(Folder, ACheckRunsBeforeEachFolderListedAndWhatItThrowsEndsTheListing) {
  for (const char* sub : {"month/a", "month/b", "month/b/c"}) {
    std::filesystem::create_directory(dir.path / sub);
  }
  dir.write("month/m.sao", "m");
  dir.write("month/b/c/x.sao", "x");
  dir.write("single.sao", "single");
  const std::string single = (dir.path / "single.sao").string();
  int checks = 0;
  const std::function<void()> count = [&checks] { ++checks; };
  // A named file is not listed; a folder is, and with -r each of its three subfolders too.
  const struct {
    // With -r, "month" takes 4 checks (itself, a, b, b/c) and gives m.sao and b/c/x.sao; with the
    // single file that makes 3 inputs. Named twice it gives 8 checks and 4 inputs: a folder may be
    // repeated among the names, though not reached twice under one of them.
    std::vector<std::string> names;
    bool recursive;
    int checks;
    std::size_t inputs;
  } cases[] = {{{single}, true, 0, 1}, {{single, month()}, false, 1, 2},
               {{single, month()}, true, 4, 3}, {{month(), month()}, true, 8, 4}};
  for (const auto& each : cases) {
    checks = 0;
    const MonthInputs inputs = open_month_inputs(each.names, kStdin, each.recursive,
                                                 FirstOpening::ends_the_run, count);
    EXPECT_EQ(checks, each.checks) << each.names.size() << " " << each.recursive;
    EXPECT_EQ(input_count(inputs), each.inputs) << each.names.size() << " " << each.recursive;
  }
  // A check that throws (as an interrupt seen) ends the listing at once, every folder and the
  // first input closed again.
  struct Interrupted {};
  // Taken once the inputs of the loop above are gone, so that none of their descriptors is in the
  // count.
  const std::size_t before = open_descriptors();
  checks = 0;
  EXPECT_THROW(open_month_inputs({single, month()}, kStdin, true, FirstOpening::ends_the_run,
                                 [&checks] {
                                   // The third of four checks throws, after two folders were let
                                   // through; a count of 3 afterwards shows that no further folder
                                   // was tried.
                                   if (++checks == 3) throw Interrupted{};
                                 }),
               Interrupted);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Folder, AFolderReachedAgainUnderRecursiveIsAnErrorNamingThePathThatLeadsToIt) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.path / "month" / "a");
  fs::create_directory(dir.path / "month" / "b");
  dir.write("month/a/x.sao", "x");
  const std::string folder = month();
  // Hides the fixture's function of the same name: this one lists with -r and returns the error
  // instead of the paths.
  const auto listed = [&] {
    return run_error_of([&] { open_month_inputs({folder}, kStdin, true); });
  };
  // The tree is accepted without links, so the errors below come from the links alone.
  EXPECT_FALSE(listed().has_value());
  // A link back to the folder itself, then (that one gone) a second way into "a".
  fs::create_directory_symlink(dir.path / "month", dir.path / "month" / "b" / "up");
  std::optional<RunError> error = listed();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 6409);
  // The path through the link is named, not the folder it leads to, so the user can find the link.
  EXPECT_EQ(error->file, folder + "/b/up");
  fs::remove(dir.path / "month" / "b" / "up");
  // No loop this time: "a" is merely reached twice, first by its own name and then through
  // "b/again", which is the path reported.
  fs::create_directory_symlink(dir.path / "month" / "a", dir.path / "month" / "b" / "again");
  error = listed();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 6409);
  EXPECT_EQ(error->file, folder + "/b/again");
}

TEST_F(Folder, ATreeKeepsTheNamesOfItsFilesAndThePathsOfTheFoldersThatHoldThemOnly) {
  // Under -r the folders without files and the names of subfolders take no memory once
  // listed: a tree of many folders costs what its files need (and the folders' identities).
  namespace fs = std::filesystem;
  // Forty folders without a file: neither they nor "a" may leave a trace in the strings compared
  // below.
  for (int k = 0; k < 40; ++k) fs::create_directories(dir.path / "month" / "a" / std::to_string(k));
  fs::create_directories(dir.path / "month" / "b" / "c");
  fs::create_directories(dir.path / "month" / "d" / "e");
  dir.write("month/b/c/x.sao", "x");
  dir.write("month/b/y.sao", "y");
  dir.write("month/z.sao", "z");
  // The slash at the end must not be kept, or the stored paths would hold two in a row.
  const MonthInputs inputs = open_month_inputs({month() + "/"}, kStdin, true);
  const std::string m = month();
  EXPECT_EQ(paths(inputs),
            (std::vector<std::string>{m + "/b/c/x.sao", m + "/b/y.sao", m + "/z.sao"}));
  // The length is given because a string built from the literal alone would stop at the first zero
  // byte: three names of 5 bytes, each with its zero, make 18.
  EXPECT_EQ(inputs.names, std::string("x.sao\0y.sao\0z.sao\0", 18));
  // One path for each folder that holds files, in the order of the files above; "d" and "d/e" are
  // missing.
  EXPECT_EQ(inputs.folder_paths, m + "/b/c" + '\0' + m + "/b" + '\0' + m + '\0');
}

TEST_F(Folder, OpenMonthInputsExpandsFoldersAndOpensTheFirstInput) {
  dir.write("month/b.sao", "bb");
  dir.write("month/a.sao", "a");
  dir.write("single.sao", "single");
  const std::string single = (dir.path / "single.sao").string();
  {
    // The folder is named twice on purpose: its files are expected at both places, with no
    // duplicates removed.
    MonthInputs inputs = open_month_inputs({month(), single, "-", month()}, kStdin);
    const std::string m = month() + "/";
    EXPECT_EQ(paths(inputs), (std::vector<std::string>{m + "a.sao", m + "b.sao", single, "stdin",
                                                        m + "a.sao", m + "b.sao"}));
    char byte = 0;
    // Descriptors 0 to 2 are the standard streams, so an opened file is expected above them.
    ASSERT_GE(inputs.fd, 3);
    EXPECT_EQ(::read(inputs.fd, &byte, 1), 1);
    EXPECT_EQ(byte, 'a');  // the folder's first file is open
    // The size of the whole file, "a", not of what is left after the read above.
    EXPECT_EQ(inputs.fd_size, 1);
  }
  MonthInputs file_first = open_month_inputs({single, month()}, kStdin);
  EXPECT_EQ(input_count(file_first), 3U);
  EXPECT_EQ(file_first.fd_size, 6);
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{}, std::vector<std::string>{"-", single}}) {
    // No names at all mean the same as "-" in first place.
    MonthInputs standard = open_month_inputs(names, kStdin);
    EXPECT_EQ(input_path(standard, 0), "stdin");
    EXPECT_EQ(standard.fd, 0);
    // Descriptor 0 belongs to the process, so the inputs must not count it as theirs.
    EXPECT_FALSE(standard.fd_owned);
  }
}

TEST_F(Folder, NamesThatCannotBeUsedAreErrorsBeforeAnythingIsRead) {
  dir.write("month/a.sao", "");
  std::filesystem::create_directory(dir.path / "empty");
  const std::string missing = (dir.path / "missing.sao").string();
  const std::string empty = (dir.path / "empty").string();
  expect_open_error(run_error_of([&] { open_month_inputs({missing}, kStdin); }), 6416, missing,
                    "file not found");
  // A usable first input does not hide a bad name after it: the whole list is checked before the
  // call returns.
  expect_open_error(run_error_of([&] { open_month_inputs({month(), missing}, kStdin); }), 6416,
                    missing, "file not found");
  expect_open_error(run_error_of([&] { open_month_inputs({month(), empty}, kStdin); }), 6416,
                    empty, kNoSaoFile);
  // In the dialogue "-" is a file name like any other.
  expect_open_error(run_error_of([&] { open_month_inputs({"-"}, kFileName); }), 6416, "-",
                    "file not found");
}

}  // namespace
}  // namespace saotables
