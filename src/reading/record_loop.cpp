#include "reading/record_loop.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "input/gzip_stream.hpp"
#include "sao/record_changes.hpp"
#include "sao/sao_reader.hpp"
#include "sao/sao_xml_reader.hpp"

namespace saotables {

namespace {

// The source at byte `next` of its file, as line line + 1.
void place_source(InputSource& source, long long next, long line) {
  if (source_offset(source) != next || source.line_number() != line) {
    reposition_file_source(source, next, line);
  }
}

// The most of a file's first bytes, or of its first lines, looked at to tell SAO-XML by.
constexpr std::size_t kLookedAt = 512;
constexpr long kLinesLookedAt = 16;

// Whether an untouched plain file starts as SAO-XML, from its first bytes read with pread(2)
// where it stands; nothing when that tells nothing (not a file pread reads, gzip data).
std::optional<bool> untouched_file_is_xml(const InputSource& source) {
  const off_t at = ::lseek(source.fd(), 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  char first[kLookedAt];
  ssize_t got;
  do {
    got = ::pread(source.fd(), first, sizeof first, at);
  } while (got < 0 && errno == EINTR);
  if (got < 0 || has_gzip_magic(first, static_cast<std::size_t>(got))) return std::nullopt;
  return starts_as_xml(std::span<const char>(first, static_cast<std::size_t>(got))) == true;
}

// Whether the source's file starts as SAO-XML, from its first lines as the source holds them.
bool buffered_file_is_xml(InputSource& source) {
  for (long line = 0; line < kLinesLookedAt; ++line) {
    bool found = false;
    const std::string_view text = peek_line(source, line, kLookedAt, &found);
    if (!found) return false;
    if (const std::optional<bool> xml = starts_as_xml(text)) return *xml;
  }
  return false;
}

// Reads the next record and hands it on, after the run of records announcing no group that
// may come first, handed on as one record standing for them all; returns false at the end of
// the file.
bool read_next_records(InputSource& source, SaoRecord& record, const RecordCallback& take) {
  const std::size_t empty = read_empty_records(source, record);
  if (empty > 0) {
    record.run_length = static_cast<std::int64_t>(empty);
    take(record);
    record.run_length = 1;
  }
  if (read_sao_record(source, record, KeptValues::used_groups) == ReadResult::end_of_file) {
    return false;
  }
  take(record);
  return true;
}

}  // namespace

bool read_xml_file(InputSource& source, SaoRecord& record, const RecordCallback& take) {
  std::optional<bool> xml;
  if (untouched_file(source)) xml = untouched_file_is_xml(source);
  if (!xml) xml = buffered_file_is_xml(source);
  if (!*xml) return false;
  read_xml_document(source, record, take);
  return true;
}

void read_file_records(InputSource& source, SaoRecord& record, RecordBatches* batches,
                       const RecordCallback& take) {
  // Where the next record begins, and the lines before it.
  long long next = batches != nullptr ? 0 : source_offset(source);
  long line = batches != nullptr ? 0 : source.line_number();
  RecordBatch batch;
  while (batches != nullptr && batches->next(batch)) {
    std::size_t i = 0;
    while (next < batch.end) {
      while (i < batch.records.size() && batch.records[i].start < next) ++i;
      if (i < batch.records.size() && batch.records[i].start == next) {
        const ChunkRecord& found = batch.records[i++];
        lay_on_changes(batch.changes + found.changes, record);
        next += found.bytes;
        line += static_cast<long>(found.lines);
        take(record);
      } else {
        place_source(source, next, line);
        if (!read_next_records(source, record, take)) return;
        next = source_offset(source);
        line = source.line_number();
      }
    }
  }
  place_source(source, next, line);
  while (read_next_records(source, record, take)) {
  }
}

}  // namespace saotables
