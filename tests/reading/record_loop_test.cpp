// How a file just opened is told by its first bytes: SAO text, SAO-XML, or refused as plainly
// not SAO. A small file is told from the first block its reading reads, a file large enough to
// be read in chunks by a look of its own that leaves it untouched; both must tell alike. How a
// file's end inside its last record is seen, read record by record, in chunks and inflated.
#include "reading/record_loop.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "reading/chunk_workers.hpp"
#include "support/gzip_bytes.hpp"
#include "support/project_paths.hpp"
#include "support/sao_text.hpp"
#include "support/sounding_records.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

constexpr const char* kSaoLine = "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20";

struct Told {
  std::string kind;       // "SAO", "SAO-XML" or the refusal's message
  bool untouched = false; // SAO: the source has read nothing of the file yet
};

// A source at the start of the file `path` open as fd, as a run's input is.
InputSource opened_source(const std::filesystem::path& path, int fd) {
  EXPECT_GE(fd, 0) << path;
  InputSource source = make_file_source(-1, {});
  restart_file_source(source, fd, "F.SAO", static_cast<long long>(file_size(path)));
  return source;
}

// Opens `path` as a run's input is opened and asks read_xml_file what it is.
Told tell(const std::filesystem::path& path) {
  Told told;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  InputSource source = opened_source(path, fd);
  const auto record = std::make_unique<SaoRecord>();
  try {
    if (read_xml_file(source, *record, [](const SaoRecord&) {}, ForeignFiles::refused)) {
      told.kind = "SAO-XML";
    } else {
      // To be read from the file's start.
      told.untouched = untouched_file(source);
      told.kind = source.line_number() == 0 && source_offset(source) == 0
                      ? "SAO"
                      : "SAO, not from the start";
    }
  } catch (const RunError& error) {
    // An SAO-XML document that the padding spoils is still read as SAO-XML.
    told.kind = error.number == kErrorNotSao ? error.message : "SAO-XML";
  }
  ::close(fd);
  return told;
}

TEST(FirstBytes, ASmallFileIsToldAsALargeOneIsAndOnlyTheLargeOneIsLeftUntouched) {
  const std::string sao = std::string(kSaoLine) + "\r\n";
  const std::string xml = "<?xml version=\"1.0\"?>\n<SAORecordList>\n</SAORecordList>\n";
  const struct {
    std::string first;  // the file's first bytes
    bool gzip;
    std::string kind;
  } cases[] = {
      {sao, false, "SAO"},
      {xml, false, "SAO-XML"},
      {"\xEF\xBB\xBF \t\r\n\n" + xml, false, "SAO-XML"},
      // The first 512 bytes all blanks: nothing tells SAO-XML.
      {std::string(600, ' ') + "\n" + xml, false, "SAO"},
      {"<!DOCTYPE html>\r\n<html>", false, "not an SAO or SAO-XML file: it begins like HTML"},
      {"\x89PNG\r\n\x1a\n", false, "not an SAO or SAO-XML file: it begins like PNG"},
      {std::string(700, '\0') + "\n", false,
       "not an SAO or SAO-XML file: its first line is all zero bytes"},
      {"P", false, "SAO"},  // a file of one byte
      {xml, true, "SAO-XML"},
      {"<html>\n", true, "not an SAO or SAO-XML file: it begins like HTML"},
  };
  testing::WorkDir dir;
  for (const auto& c : cases) {
    const std::string label = c.first.substr(0, 24) + (c.gzip ? " (gzip)" : "");
    std::string large = c.first + "\n";
    while (large.size() < static_cast<std::size_t>(kLeastChunkedFile)) large += sao;
    dir.write("small", c.gzip ? testing::gzip_bytes(c.first) : c.first);
    dir.write("large", c.gzip ? testing::gzip_bytes(large) : large);
    const Told small = tell(dir.path / "small");
    const Told big = tell(dir.path / "large");
    EXPECT_TRUE(small.kind.starts_with(c.kind)) << label << ": " << small.kind;
    EXPECT_TRUE(big.kind.starts_with(c.kind)) << label << ": " << big.kind;
    EXPECT_EQ(big.kind == "SAO" && !c.gzip, big.untouched) << label;
    EXPECT_FALSE(small.untouched) << label;
  }
}

// What a file's reading handed on and where it saw a record cut short.
struct CutReading {
  long cut = 0;                // the line the cut record begins at, 0 for none
  std::vector<float> last;     // each record's last characteristic (element 24 of group 4)
  bool chunked = true;
};

// Reads the file as a run's input: record by record, or in chunks with `reading`.
CutReading read_ends(const std::filesystem::path& path, ChunkedReading* reading) {
  CutReading out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  InputSource source = opened_source(path, fd);
  const auto record = std::make_unique<SaoRecord>();
  const auto take = [&](const SaoRecord& read) { out.last.push_back(read.characteristics[24]); };
  if (reading != nullptr) {
    out.chunked = read_file_in_chunks(source, *record, take, *reading, &out.cut);
  } else {
    out.cut = read_file_records(source, *record, nullptr, take);
  }
  ::close(fd);
  return out;
}

std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// A file whose last line has no line end and is shorter than the fields its numeric group
// gives that line was cut inside it: its record is left out as a record cut at a line start
// is, and the line it begins at is told. A short line with its line end, a whole last line
// without one, and a short text line are read as they stand. Read record by record, in chunks
// and inflated, the same.
TEST(FileEnd, ALastLineCutInsideItsFieldsIsACutRecord) {
  using testing::old_record;
  // Group 4 last: 24 values, the second line of nine ends in the distance, 3000.000.
  const std::string g4_last = old_record({.hh = 23, .flags = ""});
  const std::string g4_lines = without_line_end(g4_last);
  // A trace group (40I3) of 50 values last: its second line holds ten.
  const std::string trace =
      testing::index_lines({{1, 4}, {3, 11}, {4, 24}, {7, 50}}) +
      old_record({.hh = 23, .flags = ""}).substr(testing::index_lines({}).size()) +
      testing::group_lines(50, 40, [](int i) { return testing::int_field(i, 3); });
  const std::string text_last = testing::index_lines({{1, 4}, {2, 1}}) +
                                "  0.000 60.000 40.500 15.200\r\nSYSTEM /CODE";
  const struct {
    const char* what;
    std::string last;  // the file's last record, as it ends the file
    bool cut;
    float value;       // the last record's element 24, when it is handed on (-1: not looked at)
  } cases[] = {
      {"group 4 cut inside its last field", g4_lines.substr(0, g4_lines.size() - 3), true, 0},
      {"group 4 cut at a field boundary", g4_lines.substr(0, g4_lines.size() - 8), true, 0},
      {"group 4 cut after its first column", g4_lines.substr(0, g4_lines.rfind('\n') + 2), true,
       0},
      {"trace group cut inside its last line", without_line_end(trace).substr(
                                                   0, without_line_end(trace).size() - 4),
       true, 0},
      {"flags cut inside their line", old_record({.hh = 23}).substr(0, old_record({}).size() - 8),
       true, 0},
      {"group 4 whole without line end", g4_lines, false, 3000.0F},
      {"flags whole without line end", without_line_end(old_record({.hh = 23})), false, 3000.0F},
      {"group 4 short with its line end", g4_lines.substr(0, g4_lines.size() - 8) + "\r\n", false,
       0.0F},
      {"group 4 short, ended by a CR", g4_lines.substr(0, g4_lines.size() - 8) + "\r", false,
       0.0F},
      {"group 4 short, ended by a comma", g4_lines.substr(0, g4_lines.size() - 8) + "  2.5,",
       false, 2.5F},
      {"a short text line without line end", text_last, false, -1.0F},
  };
  std::string before;
  for (int i = 0; i < 30; ++i) before += old_record({.hh = i % 24});
  const long lines_before = std::count(before.begin(), before.end(), '\n');
  const std::vector<ChunkPlan> plans = {
      {.chunk_bytes = 700, .reach_bytes = 300, .workers = 1, .least_file_bytes = 1},
      {.chunk_bytes = 4096, .reach_bytes = 2048, .workers = 3, .least_file_bytes = 1},
  };
  testing::WorkDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("f.sao", before + c.last);
    dir.write("f.sao.gz", testing::gzip_bytes(before + c.last));
    std::vector<CutReading> readings = {read_ends(dir.path / "f.sao", nullptr),
                                        read_ends(dir.path / "f.sao.gz", nullptr)};
    for (const ChunkPlan& plan : plans) {
      ChunkedReading reading(plan);
      readings.push_back(read_ends(dir.path / "f.sao", &reading));
    }
    for (const CutReading& got : readings) {
      EXPECT_TRUE(got.chunked);
      EXPECT_EQ(got.cut, c.cut ? lines_before + 1 : 0);
      ASSERT_EQ(got.last.size(), c.cut ? 30U : 31U);
      if (c.cut) {
        EXPECT_FLOAT_EQ(got.last.back(), 3000.0F);  // the record before
      } else if (c.value >= 0) {
        EXPECT_FLOAT_EQ(got.last.back(), c.value);
      }
    }
  }
}

// A real file cut at byte 3000, inside a field of the last line of a trace group of its second
// record, which begins at line 20.
TEST(FileEnd, ARealRecordCutInsideATraceGroupsLastLineIsCut) {
  const std::filesystem::path real = testing::kRealDataDir / "tromso-2020-04-04_08-15min.sao";
  if (!std::filesystem::exists(real)) {
    GTEST_SKIP() << "no real SAO files beside the project (" << testing::kRealDataDir << ")";
  }
  testing::WorkDir dir;
  dir.write("cut.sao", testing::WorkDir::read_file(real).substr(0, 3000));
  ChunkedReading reading(ChunkPlan{.chunk_bytes = 700, .reach_bytes = 300, .workers = 1,
                                   .least_file_bytes = 1});
  for (ChunkedReading* way : {static_cast<ChunkedReading*>(nullptr), &reading}) {
    const CutReading got = read_ends(dir.path / "cut.sao", way);
    EXPECT_EQ(got.cut, 20);
    EXPECT_EQ(got.last.size(), 1U);
  }
}

}  // namespace
}  // namespace saotables
