#include "sao/chunk_records.hpp"

#include <cstring>
#include <optional>
#include <span>

#include "sao/record_extent.hpp"
#include "sao/sao_reader.hpp"

namespace saotables {

namespace {

// Records in a row whose extents follow one another that are enough to take a line start for
// the start of a record. A wrong guess that passes is found out when its first record cannot
// be read, or when the chunks are laid together.
constexpr int kRecordsInARow = 4;

// Whether the records from `at` on have the extents their indexes announce, one after the
// other, for kRecordsInARow records or up to the end of the chunk; `data_end` ends the bytes
// held.
bool plausible_start(InputSource& source, std::size_t at, std::size_t end_of_chunk,
                     std::size_t data_end) {
  int found = 0;
  while (at < end_of_chunk && found < kRecordsInARow) {
    if (at >= data_end) return found > 0;
    move_within_held(source, at, 0);
    const std::optional<RecordExtent> extent = buffered_record(source);
    if (!extent) return false;
    at += extent->bytes;
    ++found;
  }
  return true;
}

// The start of the line after the LF found at or after `at`, or `end` when there is none.
std::size_t next_line_start(const char* base, std::size_t at, std::size_t end) {
  if (at >= end) return end;
  const void* lf = std::memchr(base + at, '\n', end - at);
  return lf == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1;
}

// Reads the records from `at` on into `out` until the end of the chunk, or up to a record
// that is left to the ordinary reader.
void read_records(ChunkReader& reader, long long read_from, std::size_t at,
                  std::size_t end_of_chunk, bool data_ends_file, ChunkRecords& out) {
  InputSource& source = reader.source;
  std::size_t changes_used = 0;
  out.count = 0;
  out.changes_used = 0;
  out.wants_more_bytes = false;
  // A record left where its read ran out of the bytes at hand may read otherwise with more.
  const auto left_at_the_end = [&] {
    out.wants_more_bytes = !data_ends_file && (source.end_met() || source.peek_met_end());
  };
  move_within_held(source, at, 0);
  for (;;) {
    const std::size_t first = held_position(source);
    const long long start = read_from + static_cast<long long>(first);
    out.stopped_at = start;
    if (first >= end_of_chunk) {
      out.whole = true;
      return;
    }
    if (out.count == ChunkRecords::kMostRecords) return;
    const long first_line = source.line_number();
    // Each record is read as a read of its own.
    move_within_held(source, first, first_line);
    try {
      if (read_sao_record(source, reader.scratch, KeptValues::used_groups) ==
          ReadResult::end_of_file) {
        return left_at_the_end();
      }
    } catch (...) {
      // The ordinary reader gives the error, with its place in the file.
      return left_at_the_end();
    }
    if (source.peek_met_end() && !data_ends_file) return left_at_the_end();
    const std::size_t packed =
        pack_changes(reader.scratch, std::span(out.changes).subspan(changes_used));
    if (packed == 0) return;
    out.records[out.count++] =
        ChunkRecord{start, static_cast<std::uint32_t>(held_position(source) - first),
                    static_cast<std::uint32_t>(source.line_number() - first_line),
                    static_cast<std::uint32_t>(changes_used)};
    changes_used += packed;
    out.changes_used = changes_used;
  }
}

}  // namespace

std::unique_ptr<ChunkReader> make_chunk_reader(std::size_t capacity) {
  auto reader = std::make_unique<ChunkReader>();
  reader->source = make_held_source("chunk", capacity);
  return reader;
}

void read_chunk(ChunkReader& reader, long long read_from, std::size_t got, long long chunk_start,
                long long chunk_end, long long file_end, ChunkRecords& out) {
  out.count = 0;
  out.changes_used = 0;
  out.whole = false;
  out.wants_more_bytes = false;
  out.stopped_at = chunk_start;
  InputSource& source = reader.source;
  const char* base = held_room(source).data();
  const bool data_ends_file = read_from + static_cast<long long>(got) == file_end;
  // The data a read may see: whole lines only, unless they end the file.
  std::size_t data_end = got;
  if (!data_ends_file) {
    const void* last_lf = got > 0 ? ::memrchr(base, '\n', got) : nullptr;
    data_end = last_lf == nullptr
                   ? 0
                   : static_cast<std::size_t>(static_cast<const char*>(last_lf) - base) + 1;
  }
  hold_bytes(source, data_end);
  const auto end_of_chunk = static_cast<std::size_t>(chunk_end - read_from);

  const bool guessed = chunk_start > read_from;
  std::size_t at = guessed ? next_line_start(base, 0, data_end) : 0;
  for (; at < end_of_chunk && at < data_end; at = next_line_start(base, at, data_end)) {
    // In a chunk that does not begin the file the first record is guessed from the line
    // starts; a guess whose first record cannot be read is a wrong one.
    if (guessed && !plausible_start(source, at, end_of_chunk, data_end)) continue;
    read_records(reader, read_from, at, end_of_chunk, data_ends_file, out);
    if (out.count > 0 || out.whole || !guessed) return;
  }
  out.stopped_at = chunk_start;
}

}  // namespace saotables
