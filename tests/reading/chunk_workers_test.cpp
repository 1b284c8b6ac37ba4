// Reading a file in chunks on worker threads against reading it record by record: the month
// store, the run's record, what became of each sounding and the error must come out the same,
// for clean months, for real files, and for damaged files, whatever the chunk sizes.
#include "reading/chunk_workers.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/month_store.hpp"
#include "reading/month_reading.hpp"
#include "support/damaged_text.hpp"
#include "support/gzip_bytes.hpp"
#include "support/project_paths.hpp"
#include "support/reading_outcome.hpp"
#include "support/run_error_of.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

struct Outcome : testing::ReadingOutcome {
  bool chunked = false;  // read in chunks: taken, or failed while being read so
};

// Reads the file either way; with a plan, in chunks (which must take the file).
Outcome read_file(const std::string& path, const ChunkPlan* plan) {
  Outcome out;
  initialise(*out.store);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  InputSource source = make_file_source(-1, {});
  restart_file_source(source, fd, "DATA.SAO",
                      static_cast<long long>(std::filesystem::file_size(path)));
  const auto file = [&](const SaoRecord& record) { out.file(record); };
  out.error = testing::run_error_of([&] {
    if (plan != nullptr) {
      out.chunked = true;
      out.chunked = read_file_in_chunks(source, *out.record, file, *plan);
    } else {
      read_records(source, *out.record, file);
    }
  });
  ::close(fd);
  return out;
}

// Both ways agree on everything a run goes on with.
void expect_same_reading(const std::string& path, const ChunkPlan& plan,
                         const std::string& what) {
  SCOPED_TRACE(what + " (chunks of " + std::to_string(plan.chunk_bytes) + ", reach " +
               std::to_string(plan.reach_bytes) + ", " + std::to_string(plan.workers) +
               " workers)");
  const Outcome serial = read_file(path, nullptr);
  const Outcome chunked = read_file(path, &plan);
  ASSERT_TRUE(chunked.chunked);
  testing::expect_same_outcome(chunked, serial);
}

// The first reach, when below the reach, has a worker's first chunk of a file read again
// with all the reach wherever its last record runs past what was read.
const std::vector<ChunkPlan> kPlans = {
    {.chunk_bytes = 700, .reach_bytes = 300, .workers = 1, .least_file_bytes = 1},
    {.chunk_bytes = 4096, .reach_bytes = 2048, .workers = 3, .least_file_bytes = 1},
    {.chunk_bytes = 30000, .reach_bytes = 20000, .first_reach_bytes = 100, .workers = 2,
     .least_file_bytes = 1},
    {.chunk_bytes = 131072, .reach_bytes = 65536, .workers = 4, .least_file_bytes = 1},
    {.chunk_bytes = 65536, .reach_bytes = 65536, .first_reach_bytes = 1500, .workers = 3,
     .least_file_bytes = 1},
};

std::string file_bytes(const std::filesystem::path& path) {
  return testing::WorkDir::read_file(path);
}

TEST(ChunkedReading, CleanMonthsComeOutAsReadRecordByRecord) {
  testing::WorkDir dir;
  const std::string example = file_bytes(testing::kExampleMonth);
  std::string lf_only;
  for (char c : example) {
    if (c != '\r') lf_only += c;
  }
  dir.write("example.sao", example);
  dir.write("lf.sao", lf_only);
  // A month of records announcing nothing but blank index lines between the real ones, and
  // the last line without its line end.
  std::string blanks = example.substr(0, 200000);
  blanks += std::string(120, ' ') + "\n" + std::string(120, ' ') + "\n";
  blanks += example.substr(200000, 100000);
  dir.write("blanks.sao", blanks.substr(0, blanks.size() - 2));
  for (const char* name : {"example.sao", "lf.sao", "blanks.sao"}) {
    for (const ChunkPlan& plan : kPlans) expect_same_reading(dir.str() + "/" + name, plan, name);
  }
}

TEST(ChunkedReading, RealFilesComeOutAsReadRecordByRecord) {
  if (!std::filesystem::is_directory(testing::kRealDataDir)) {
    GTEST_SKIP() << "no real SAO files beside the project (" << testing::kRealDataDir << ")";
  }
  testing::WorkDir dir;
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(testing::kRealDataDir)) {
    if (entry.path().extension() != ".sao") continue;
    for (const ChunkPlan& plan : kPlans) {
      expect_same_reading(entry.path().string(), plan, entry.path().filename().string());
    }
    all += file_bytes(entry.path());
  }
  dir.write("all.sao", all);
  for (const ChunkPlan& plan : kPlans) expect_same_reading(dir.str() + "/all.sao", plan, "all");
}

TEST(ChunkedReading, DamagedFilesFailOrPassAsReadRecordByRecord) {
  testing::WorkDir dir;
  const std::string part = file_bytes(testing::kExampleMonth).substr(0, 120000);
  std::mt19937 random(20261224);
  const std::string path = dir.str() + "/damaged.sao";
  for (int i = 0; i < 120; ++i) {
    std::string text = testing::damaged(part, random);
    if (i % 3 == 0) text = testing::damaged(text, random);
    if (text.empty()) continue;
    dir.write("damaged.sao", text);
    const ChunkPlan& plan = kPlans[static_cast<std::size_t>(i) % 3];
    expect_same_reading(path, plan, "damaged file " + std::to_string(i));
  }
}

// Files read one after the other, as the files of a folder are, by the same workers: the
// record and the month go on from file to file, and a file left early (cut short in its
// last record, or failing) leaves the workers ready for the next.
TEST(ChunkedReading, FilesInTurnComeOutAsReadRecordByRecordWithTheSameWorkers) {
  testing::WorkDir dir;
  const std::string example = file_bytes(testing::kExampleMonth);
  std::vector<std::string> texts = {example.substr(0, 300000), example.substr(300000, 400000),
                                    example.substr(700000)};
  texts[1].resize(texts[1].size() - 50);  // its last record cut short
  std::string failing = example.substr(0, 200000);
  failing[150000] = 'x';
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < texts.size() + 1; ++i) {
    paths.push_back(dir.str() + "/" + std::to_string(i) + ".sao");
    dir.write(std::to_string(i) + ".sao", i < texts.size() ? texts[i] : failing);
  }
  const auto read_in_turn = [&](ChunkedReading* reading) {
    Outcome out;
    initialise(*out.store);
    InputSource source = make_file_source(-1, "DATA.SAO");
    const auto file = [&](const SaoRecord& record) { out.file(record); };
    out.error = testing::run_error_of([&] {
      for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        restart_file_source(source, fd, path,
                            static_cast<long long>(std::filesystem::file_size(path)));
        const auto close_file = [fd](void*) { ::close(fd); };
        const std::unique_ptr<void, decltype(close_file)> closing(&source, close_file);
        if (reading == nullptr) {
          read_records(source, *out.record, file);
        } else {
          ASSERT_TRUE(read_file_in_chunks(source, *out.record, file, *reading));
        }
      }
    });
    return out;
  };
  const Outcome serial = read_in_turn(nullptr);
  ASSERT_TRUE(serial.error.has_value());
  for (const ChunkPlan& plan : kPlans) {
    SCOPED_TRACE(plan.chunk_bytes);
    ChunkedReading reading(plan);
    testing::expect_same_outcome(read_in_turn(&reading), serial);
  }
}

// The memory resident in the process now, in bytes.
long resident_bytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Eight workers on a large file take what their buffers and chunks in flight need, and only
// the pages of them that the file fills: 1.3 MiB here. Chunks of 128 kB, each slot's room for
// changes zeroed (134 kB) and the whole reach read beyond a worker's first chunk took 2.7 MiB.
TEST(ChunkedReading, EightWorkersTakeLessThanTwoMegabytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory grows with every page touched";
#endif
  testing::WorkDir dir;
  const std::string path = dir.str() + "/large.sao";
  {
    const std::string example = file_bytes(testing::kExampleMonth);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 4; ++i) out << example;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  InputSource source = make_file_source(-1, {});
  restart_file_source(source, fd, "DATA.SAO",
                      static_cast<long long>(std::filesystem::file_size(path)));
  SaoRecord record;
  long records = 0;
  const auto count = [&](const SaoRecord&) { ++records; };
  // Read once first by two workers, so that the code and the libraries' pages that any
  // reading in chunks touches are in already.
  ASSERT_TRUE(read_file_in_chunks(source, record, count, ChunkPlan{.workers = 2}));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  restart_file_source(source, fd, "DATA.SAO",
                      static_cast<long long>(std::filesystem::file_size(path)));
  ChunkedReading reading(ChunkPlan{.workers = 8, .least_file_bytes = 1});
  const long before = resident_bytes();
  ASSERT_TRUE(read_file_in_chunks(source, record, count, reading));
  // The workers are kept, with their memory, for the next file.
  const long taken = resident_bytes() - before;
  ::close(fd);
  EXPECT_GT(records, 0);
  EXPECT_LT(taken, 2048L << 10) << taken / 1024 << " KiB";
}

TEST(ChunkedReading, TakesOnlyLargePlainFilesReadFromTheirStart) {
  testing::WorkDir dir;
  const std::string part = file_bytes(testing::kExampleMonth).substr(0, 50000);
  dir.write("plain.sao", part);
  dir.write("packed.sao.gz", testing::gzip_bytes(part));
  const ChunkPlan small{.chunk_bytes = 4096, .reach_bytes = 2048, .workers = 2,
                        .least_file_bytes = 1};
  EXPECT_TRUE(read_file(dir.str() + "/plain.sao", &small).chunked);
  EXPECT_FALSE(read_file(dir.str() + "/packed.sao.gz", &small).chunked);
  ChunkPlan large = small;
  large.least_file_bytes = 50001;
  EXPECT_FALSE(read_file(dir.str() + "/plain.sao", &large).chunked);

  // A descriptor already moved into its file is read on from there, record by record.
  MonthStore store;
  initialise(store);
  SaoRecord record;
  const int fd = ::open((dir.str() + "/plain.sao").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::lseek(fd, 10, SEEK_SET), 10);
  InputSource source = make_file_source(-1, {});
  restart_file_source(source, fd, "DATA.SAO", static_cast<long long>(part.size()));
  EXPECT_FALSE(read_file_in_chunks(
      source, record, [&](const SaoRecord& read) { file_sounding(read, store); }, small));
  ::close(fd);
}

}  // namespace
}  // namespace saotables
