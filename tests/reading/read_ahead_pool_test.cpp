// A folder of many small files read with the threads that prepare them ahead (and read their
// records) against the same folder read file by file, record by record, with no thread: the
// month store, the run's record, what became of each sounding and the error must come out the
// same, for clean folders and for folders with damaged, cut, vanished or odd files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/month_store.hpp"
#include "input/month_inputs.hpp"
#include "reading/month_reading.hpp"
#include "sao/sao_reader.hpp"
#include "support/damaged_text.hpp"
#include "support/gzip_bytes.hpp"
#include "support/project_paths.hpp"
#include "support/reading_outcome.hpp"
#include "support/run_error_of.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ReadingOutcome;

// Reads the folder with read_month_records (pool given) or, without a pool, each input in turn
// through one source, opened when it is reached. `fresh` runs before the folder is listed,
// `listed` once it is.
struct Changes {
  std::function<void()> fresh;
  std::function<void()> listed;
};

ReadingOutcome read_folder(const std::string& folder, const ReadAheadLimits* pool,
                    const Changes& changes) {
  ReadingOutcome out;
  if (changes.fresh) changes.fresh();
  initialise(*out.store);
  out.error = testing::run_error_of([&] {
    MonthInputs inputs = open_month_inputs({folder}, InputDash::standard_input);
    if (changes.listed) changes.listed();
    const auto file = [&](const SaoRecord& record) { out.file(record); };
    if (pool != nullptr) {
      read_month_records(inputs, GuardedOutput{}, *out.record, file, *pool);
      return;
    }
    InputSource source = make_file_source(inputs.fd, input_path(inputs, 0));
    for (std::size_t i = 0; i < input_count(inputs); ++i) {
      if (i > 0) {
        open_input_at(inputs, i, GuardedOutput{});
        restart_file_source(source, inputs.fd, inputs.path, inputs.fd_size);
      }
      read_records(source, *out.record, file);
    }
  });
  return out;
}

const std::vector<ReadAheadLimits> kPools{
    {.threads = 0}, {.threads = 1}, {.threads = 4}, {3, 4096, 2, 2}, {8, 1 << 16, 32, 3}};

void expect_same_reading(const std::string& folder, const std::string& what,
                         const Changes& changes = {}) {
  const ReadingOutcome serial = read_folder(folder, nullptr, changes);
  for (const ReadAheadLimits& pool : kPools) {
    SCOPED_TRACE(what + ", pool of " + std::to_string(pool.files) + " files, " +
                 std::to_string(pool.bytes) + " bytes, " + std::to_string(pool.threads) +
                 " threads");
    const ReadingOutcome ahead = read_folder(folder, &pool, changes);
    testing::expect_same_outcome(ahead, serial);
  }
}

// The example month cut into files of one to three whole records each (where the records
// end is found by reading them).
std::vector<std::string> month_as_files() {
  const std::string month = testing::WorkDir::read_file(testing::kExampleMonth);
  InputSource source = make_memory_source(month, "example");
  auto record = std::make_unique<SaoRecord>();
  std::vector<std::string> files;
  std::size_t start = 0;
  int in_file = 0;
  while (read_sao_record(source, *record, KeptValues::used_groups) == ReadResult::complete) {
    if (++in_file < 1 + static_cast<int>(files.size() % 3)) continue;
    files.push_back(month.substr(start, held_position(source) - start));
    start = held_position(source);
    in_file = 0;
  }
  if (start < month.size()) files.push_back(month.substr(start));
  return files;
}

std::string file_name(std::size_t k) {
  std::string digits = std::to_string(k);
  return "s" + std::string(5 - digits.size(), '0') + digits + ".sao";
}

struct FolderReading : ::testing::Test {
  testing::WorkDir dir;
  std::vector<std::string> files = month_as_files();
  std::string folder() const { return dir.str() + "/month"; }
  // The files anew, in the folder itself (which the reading may have open).
  void write_all() const {
    std::filesystem::create_directories(dir.path / "month");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "month")) {
      std::filesystem::remove_all(entry.path());
    }
    for (std::size_t k = 0; k < files.size(); ++k) dir.write("month/" + file_name(k), files[k]);
  }
};

TEST_F(FolderReading, CleanFoldersComeOutAsReadFileByFile) {
  ASSERT_GT(files.size(), 100U);
  write_all();
  expect_same_reading(folder(), "the example month in " + std::to_string(files.size()) + " files");
  // LF line ends, one file compressed, one empty, one of blank lines, one of some thirty
  // records (more than the threads keep of a file: the last ones are for the reader).
  for (std::string& file : files) std::erase(file, '\r');
  files[7] = testing::gzip_bytes(files[7]);
  files[11].clear();
  files[13] = std::string(120, ' ') + "\n\n";
  for (std::size_t k = 21; k < 36; ++k) files[20] += files[k];
  write_all();
  expect_same_reading(folder(), "LF line ends, gzip, empty and blank files");
}

TEST(FolderOfRealFiles, ComesOutAsReadFileByFile) {
  if (!std::filesystem::is_directory(testing::kRealDataDir)) {
    GTEST_SKIP() << "no real SAO files beside the project (" << testing::kRealDataDir << ")";
  }
  // Files of one sounding (read ahead) and a large one (left to the reader), of both layouts.
  expect_same_reading(testing::kRealDataDir.string(), "the real files");
}

TEST_F(FolderReading, DamagedFilesFailOrPassAsReadFileByFile) {
  std::mt19937 random(20261224);
  const std::vector<std::string> clean = files;
  for (int round = 0; round < 24; ++round) {
    files = clean;
    // A few damaged files, late in the folder as well as early.
    for (int n = 0; n < 1 + round % 3; ++n) {
      const std::size_t k = std::uniform_int_distribution<std::size_t>(1, files.size() - 1)(random);
      if (!files[k].empty()) files[k] = testing::damaged(files[k], random);
    }
    write_all();
    expect_same_reading(folder(), "damaged folder " + std::to_string(round));
  }
}

TEST_F(FolderReading, FilesThatGoAwayOrAreNoFilesFailAsReadFileByFile) {
  struct Case {
    const char* what;
    std::function<void(const FolderReading&)> before;  // before the folder is listed
    std::function<void(const FolderReading&)> listed;  // once it is
  };
  const auto file = [](const FolderReading& t, std::size_t k) {
    return t.dir.path / "month" / file_name(k);
  };
  const std::vector<Case> cases{
      {"a directory named x.sao",
       [](const FolderReading& t) { std::filesystem::create_directory(t.dir.path / "month/x.sao"); },
       {}},
      {"a file that becomes a directory",
       {},
       [&](const FolderReading& t) {
         std::filesystem::remove(file(t, 150));
         std::filesystem::create_directory(file(t, 150));
       }},
      {"a file removed once listed", {}, [&](const FolderReading& t) {
         std::filesystem::remove(file(t, 90));
       }},
      {"a file that cannot be read",
       {},
       [&](const FolderReading& t) {
         // Where permissions bind nobody (root), a file that is gone cannot be read either.
         if (::geteuid() == 0) {
           std::filesystem::remove(file(t, 60));
         } else {
           ::chmod(file(t, 60).c_str(), 0);
         }
       }},
      {"a file grown once listed", {}, [&](const FolderReading& t) {
         t.dir.write("month/" + file_name(40), t.files[40] + t.files[41]);
       }},
  };
  for (const Case& c : cases) {
    // The folder is made anew before each reading.
    const Changes changes{[&] {
                            write_all();
                            if (c.before) c.before(*this);
                          },
                          [&] {
                            if (c.listed) c.listed(*this);
                          }};
    expect_same_reading(folder(), c.what, changes);
  }
}

}  // namespace
}  // namespace saotables
