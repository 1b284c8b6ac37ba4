#include "reading/record_loop.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "input/gzip_stream.hpp"
#include "sao/foreign_start.hpp"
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

// The first line of `bytes`, without its line end.
std::span<const char> first_line(std::span<const char> bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != '\n') ++end;
  return bytes.first(end);
}

// F6540 when the first line shows a file that is plainly not SAO, where such files are refused.
void refuse_foreign(const InputSource& source, std::span<const char> line, ForeignFiles foreign) {
  if (foreign != ForeignFiles::refused) return;
  if (const std::string_view kind = foreign_start(line); !kind.empty()) {
    throw foreign_file_error(source.name(), kind);
  }
}

// Whether a file whose first bytes are `bytes` (as many as there are, up to kLookedAt) starts
// as SAO-XML; F6540 first when its first line shows it is plainly not SAO, where such files
// are refused.
bool first_bytes_are_xml(const InputSource& source, std::span<const char> bytes,
                         ForeignFiles foreign) {
  refuse_foreign(source, first_line(bytes), foreign);
  return starts_as_xml(bytes) == true;
}

// Whether an untouched plain file starts as SAO-XML, from its first bytes read with pread(2)
// where it stands; nothing when that tells nothing (not a file pread reads, gzip data).
std::optional<bool> untouched_file_is_xml(const InputSource& source, ForeignFiles foreign) {
  const off_t at = ::lseek(source.fd(), 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  char first[kLookedAt];
  ssize_t got;
  do {
    got = ::pread(source.fd(), first, sizeof first, at);
  } while (got < 0 && errno == EINTR);
  if (got < 0 || has_gzip_magic(first, static_cast<std::size_t>(got))) return std::nullopt;
  return first_bytes_are_xml(source, {first, static_cast<std::size_t>(got)}, foreign);
}

// Whether an untouched regular file too small to be read in chunks starts as SAO-XML, from the
// first block that its reading reads anyway (two system calls fewer a file than a look of its
// own); nothing for gzip data, whose first bytes are told by their first lines once inflated.
std::optional<bool> first_block_is_xml(InputSource& source, ForeignFiles foreign) {
  const std::string_view held = peek_bytes(source, kLookedAt);
  if (source.compressed()) return std::nullopt;
  return first_bytes_are_xml(source, {held.data(), std::min(held.size(), kLookedAt)}, foreign);
}

// Whether the source's file starts as SAO-XML, from its first lines as the source holds them.
bool buffered_file_is_xml(InputSource& source, ForeignFiles foreign) {
  if (foreign == ForeignFiles::refused) {
    bool found = false;
    const std::string_view text = peek_line(source, 0, kLookedAt, &found);
    if (found) refuse_foreign(source, text, foreign);
  }
  for (long line = 0; line < kLinesLookedAt; ++line) {
    bool found = false;
    const std::string_view text = peek_line(source, line, kLookedAt, &found);
    if (!found) return false;
    if (const std::optional<bool> xml = starts_as_xml(text)) return *xml;
  }
  return false;
}

// Whether a record whose reading met the end of the file after `lines` of its lines had been
// read was cut short: more than its first index line, or a first index line that announces a
// group (a lone blank or zero line at the end is no record).
bool cut_inside_record(const SaoRecord& record, long lines) {
  constexpr int kFirstLineEntries = 40;
  if (lines > 1) return true;
  if (lines < 1) return false;
  return std::any_of(record.index.begin() + 1, record.index.begin() + 1 + kFirstLineEntries,
                     [](std::int16_t count) { return count != 0; });
}

// Reads the next record and hands it on, after the run of records announcing no group that
// may come first, handed on as one record standing for them all; returns false at the end of
// the file, with `cut` the first line of a record the end cut short.
bool read_next_records(InputSource& source, SaoRecord& record, const RecordCallback& take,
                       long& cut) {
  const std::size_t empty = read_empty_records(source, record);
  if (empty > 0) {
    record.run_length = static_cast<std::int64_t>(empty);
    take(record);
    record.run_length = 1;
  }
  const long before = source.line_number();
  if (read_sao_record(source, record, KeptValues::used_groups) == ReadResult::end_of_file) {
    if (cut_inside_record(record, source.line_number() - before)) cut = before + 1;
    return false;
  }
  take(record);
  return true;
}

}  // namespace

bool read_xml_file(InputSource& source, SaoRecord& record, const RecordCallback& take,
                   ForeignFiles foreign, long* cut_line) {
  std::optional<bool> xml;
  if (untouched_file(source)) {
    // A file that may be read in chunks is looked at apart, so that it is still untouched.
    const long long size = source.file_size();
    xml = size > 0 && size < kLeastChunkedFile ? first_block_is_xml(source, foreign)
                                               : untouched_file_is_xml(source, foreign);
  }
  if (!xml) xml = buffered_file_is_xml(source, foreign);
  if (!*xml) return false;
  const long cut = read_xml_document(source, record, take);
  if (cut_line != nullptr) *cut_line = cut;
  return true;
}

long read_file_records(InputSource& source, SaoRecord& record, RecordBatches* batches,
                       const RecordCallback& take) {
  long cut = 0;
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
        if (!read_next_records(source, record, take, cut)) return cut;
        next = source_offset(source);
        line = source.line_number();
      }
    }
  }
  place_source(source, next, line);
  while (read_next_records(source, record, take, cut)) {
  }
  return cut;
}

}  // namespace saotables
