// How a file just opened is told by its first bytes: SAO text, SAO-XML, or refused as plainly
// not SAO. A small file is told from the first block its reading reads, a file large enough to
// be read in chunks by a look of its own that leaves it untouched; both must tell alike.
#include "reading/record_loop.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/gzip_bytes.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

constexpr const char* kSaoLine = "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20";

struct Told {
  std::string kind;       // "SAO", "SAO-XML" or the refusal's message
  bool untouched = false; // SAO: the source has read nothing of the file yet
};

// Opens `path` as a run's input is opened and asks read_xml_file what it is.
Told tell(const std::filesystem::path& path) {
  Told told;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  InputSource source = make_file_source(-1, {});
  restart_file_source(source, fd, "F.SAO", static_cast<long long>(file_size(path)));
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

}  // namespace
}  // namespace saotables
