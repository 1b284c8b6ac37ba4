// A chunk's records: where the first one of a chunk that does not begin the file is taken to
// begin, and which records are left to the ordinary reader.
#include "sao/chunk_records.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/sao_text.hpp"

namespace saotables {
namespace {

// An old-layout record of 7 lines: index, constants, system text, stamp, characteristics.
std::string old_record(int i, int version = 0, int system_count = 1) {
  std::string text = testing::index_lines({{1, 4}, {2, system_count}, {3, 11}, {4, 24}, {80, version}});
  text += "  0.000 60.000 40.500 15.200\r\n";
  text += "system text\r\n";
  text += testing::old_stamp_line(5, 32, i % 24, 0, 0);
  text += testing::characteristics_lines(std::vector<double>(24, 4.5));
  return text;
}

struct Chunk {
  std::unique_ptr<ChunkReader> reader = make_chunk_reader(1 << 16);
  ChunkRecords out;
};

// Reads the chunk [start, end) of `file` with the bytes from read_from to data_end at hand.
void read(Chunk& chunk, const std::string& file, long long read_from, long long data_end,
          long long start, long long end) {
  const auto got = static_cast<std::size_t>(data_end - read_from);
  std::memcpy(held_room(chunk.reader->source).data(), file.data() + read_from, got);
  read_chunk(*chunk.reader, read_from, got, start, end, static_cast<long long>(file.size()),
             chunk.out);
}

TEST(ChunkRecords, AChunkBeginningInARecordTakesTheNextRecordStart) {
  std::string file;
  std::vector<long long> starts;
  for (int i = 0; i < 20; ++i) {
    starts.push_back(static_cast<long long>(file.size()));
    file += old_record(i);
  }
  const long long size = static_cast<long long>(file.size());
  Chunk chunk;
  // From the middle of record 5 to the middle of record 12.
  const long long start = starts[5] + 300;
  const long long end = starts[12] + 10;
  read(chunk, file, start - 1, size, start, end);
  ASSERT_EQ(chunk.out.count, 7u);
  EXPECT_TRUE(chunk.out.whole);
  for (std::size_t i = 0; i < chunk.out.count; ++i) {
    EXPECT_EQ(chunk.out.records[i].start, starts[6 + i]);
    EXPECT_EQ(chunk.out.records[i].lines, 7u);
  }
  EXPECT_EQ(chunk.out.stopped_at, starts[13]);

  // A chunk that begins exactly at a record start takes that record.
  read(chunk, file, starts[3] - 1, size, starts[3], starts[4]);
  ASSERT_EQ(chunk.out.count, 1u);
  EXPECT_EQ(chunk.out.records[0].start, starts[3]);
}

TEST(ChunkRecords, RecordsTheBytesAtHandCannotSettleAreLeft) {
  std::string file;
  for (int i = 0; i < 6; ++i) file += old_record(i);
  // A record that announces SAO-4 and looks 40 lines ahead to tell whether it is one.
  const long long far = static_cast<long long>(file.size());
  file += old_record(6, 2, 40);
  for (int i = 7; i < 20; ++i) file += old_record(i);
  const long long size = static_cast<long long>(file.size());
  Chunk chunk;
  // The look ahead reaches past the bytes at hand: the record is left there, and more bytes
  // may settle it.
  read(chunk, file, 0, far + 2000, 0, far + 10);
  EXPECT_EQ(chunk.out.count, 6u);
  EXPECT_FALSE(chunk.out.whole);
  EXPECT_EQ(chunk.out.stopped_at, far);
  EXPECT_TRUE(chunk.out.wants_more_bytes);
  // With the whole file at hand it is read.
  read(chunk, file, 0, size, 0, far + 10);
  EXPECT_EQ(chunk.out.count, 7u);
  EXPECT_TRUE(chunk.out.whole);
  EXPECT_FALSE(chunk.out.wants_more_bytes);

  // A record cut by the end of the bytes at hand, and a damaged one, are left too.
  const long long second = static_cast<long long>(old_record(0).size()) * 2;
  read(chunk, file, 0, second + 50, 0, second + 10);
  EXPECT_EQ(chunk.out.count, 2u);
  EXPECT_FALSE(chunk.out.whole);
  EXPECT_EQ(chunk.out.stopped_at, second);
  EXPECT_TRUE(chunk.out.wants_more_bytes);
  // A damaged record fails whatever follows it, and so does one cut by the file's own end.
  std::string damaged = file;
  damaged[static_cast<std::size_t>(far) + 2 * 122 + 3] = 'x';  // in the record's constants
  read(chunk, damaged, 0, size, 0, size);
  EXPECT_EQ(chunk.out.count, 6u);
  EXPECT_EQ(chunk.out.stopped_at, far);
  EXPECT_FALSE(chunk.out.wants_more_bytes);
  read(chunk, damaged, 0, size - 500, 0, far + 10);
  EXPECT_EQ(chunk.out.count, 6u);
  EXPECT_EQ(chunk.out.stopped_at, far);
  EXPECT_FALSE(chunk.out.wants_more_bytes);
  const std::string cut = file.substr(0, static_cast<std::size_t>(second) + 50);
  read(chunk, cut, 0, second + 50, 0, second + 50);
  EXPECT_EQ(chunk.out.count, 2u);
  EXPECT_FALSE(chunk.out.whole);
  EXPECT_FALSE(chunk.out.wants_more_bytes);
}

TEST(ChunkRecords, TextWithoutRecordsGivesNoStart) {
  const std::string file(5000, 'x');
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "free text that no index announces\n";
  Chunk chunk;
  read(chunk, file, 999, 5000, 1000, 3000);
  EXPECT_EQ(chunk.out.count, 0u);
  EXPECT_FALSE(chunk.out.whole);
  read(chunk, lines, 99, static_cast<long long>(lines.size()), 100, 1000);
  EXPECT_EQ(chunk.out.count, 0u);
  EXPECT_FALSE(chunk.out.whole);
}

}  // namespace
}  // namespace saotables
