// The records of one stretch of a plain file (a chunk), read on their own so that the chunks of
// a file can be read on several threads at once. A chunk's records are those that begin in it;
// where the first of them begins is found from the bytes alone (each line start is tried until
// a few records in a row have the extent their indexes announce), so every chunk but the first
// is a guess, which whoever lays the chunks together checks against where the record before
// ended. Each record is read by read_sao_record over the chunk's bytes, with the extent of the data
// the read may see held to the chunk's whole lines, and kept as its changes
// (sao/record_changes.hpp). A record whose read could come out otherwise when read from the
// file itself (one that fails, meets the end of the bytes at hand, or looks past them) ends the
// chunk's records: from there on the file is for the ordinary reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "input/input_source.hpp"
#include "sao/record_changes.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

struct ChunkRecord {
  long long start = 0;        // offset in the file of its first byte
  std::uint32_t bytes = 0;    // from its first byte to the first byte after its last line end
  std::uint32_t lines = 0;
  std::uint32_t changes = 0;  // where its packed changes begin in ChunkRecords::changes
};

struct ChunkRecords {
  static constexpr std::size_t kMostRecords = 256;
  static constexpr std::size_t kChangeBytes = std::size_t{128} << 10;

  std::size_t count = 0;
  std::size_t changes_used = 0;  // bytes of `changes` the records' changes take
  // Whether the records reach the chunk's end: the last one ends at or behind it. Otherwise
  // the record that begins at `stopped_at` (or, with count 0, the whole chunk) is left to the
  // ordinary reader.
  bool whole = false;
  long long stopped_at = 0;
  // Whether the record at `stopped_at` was left where its read ran out of the bytes at hand,
  // short of the file's end: read with more bytes after the chunk, the chunk may go on.
  bool wants_more_bytes = false;
  std::array<ChunkRecord, kMostRecords> records;
  std::array<unsigned char, kChangeBytes> changes;
};

// What a thread needs to read chunks: the bytes of one chunk and a record to read them into,
// made once.
struct ChunkReader {
  InputSource source;
  SaoRecord scratch{};
};

// A reader whose buffer holds `capacity` bytes: a chunk and the lines that follow it, as far
// as its last record reaches.
std::unique_ptr<ChunkReader> make_chunk_reader(std::size_t capacity);

// The chunk [chunk_start, chunk_end) of a file whose bytes were read into reader.source's
// buffer: `got` bytes from offset `read_from` on, which is chunk_start itself for the chunk that
// begins the file, and chunk_start - 1 for any other (so that a line starting at chunk_start is
// seen to start there). `file_end` is the file's size: bytes read up to it end the file.
void read_chunk(ChunkReader& reader, long long read_from, std::size_t got, long long chunk_start,
                long long chunk_end, long long file_end, ChunkRecords& out);

}  // namespace saotables
