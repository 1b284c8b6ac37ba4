// The one loop that hands a file's records, in file order, to the callback: the records that
// threads found ahead of the reading (sao/chunk_records.hpp) wherever one begins where the
// record before ended, and the ordinary reader's (sao/sao_reader.hpp) everywhere else.
#pragma once

#include <functional>
#include <span>

#include "input/input_source.hpp"
#include "sao/chunk_records.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Takes each record: the run's one record as the record just read left it.
using RecordCallback = std::function<void(const SaoRecord&)>;

// How a file that is plainly not SAO (sao/foreign_start.hpp) is read: as SAO text, whose first
// field then fails, or refused at once with a report that says what it looks like.
enum class ForeignFiles : unsigned char { read_as_sao, refused };

// Records of a file found ahead of the reading: each begins at its start in the file and is
// kept as its changes, at changes + records[i].changes.
struct RecordBatch {
  std::span<const ChunkRecord> records;
  const unsigned char* changes = nullptr;
  long long end = 0;  // every record that begins before this is among `records`, or is not found
};

// The batches of one file, in file order.
class RecordBatches {
 public:
  // Sets `batch` to the next one and returns true, or returns false when none is left. A
  // batch stays valid until the next call.
  virtual bool next(RecordBatch& batch) = 0;

 protected:
  ~RecordBatches() = default;
};

// Reads the file `source` is at into `record` and hands every record to `take`, until the
// file ends: with batches, which are those of the whole file, from its first byte on; without,
// from the source's next unread byte on, record by record. Within each batch a record found
// ahead is laid onto `record` (sao/record_changes.hpp) when it begins where the record before
// ended; otherwise, and after the last batch, the ordinary reader reads the next record, the
// source moved there first when it is elsewhere (a plain file: reposition_file_source). A
// record cut short by the end of the file is not handed on: the line it begins at is returned
// (0 when the file ends where a record ends, or after lines that read as an empty index).
// Errors are thrown as the ordinary reader throws them.
long read_file_records(InputSource& source, SaoRecord& record, RecordBatches* batches,
                       const RecordCallback& take);

// The least size of a regular file that is read in chunks (reading/chunk_workers.hpp), by
// threads reading it with pread(2) where the source has read nothing of it.
constexpr long long kLeastChunkedFile = std::size_t{4} << 20;

// When the file the source is at is SAO-XML (its first byte other than blanks and a UTF-8 byte
// order mark, after gzip, is "<"), reads it to its end, handing every record to `take`, and
// returns true; otherwise returns false, the source still at the file's start. A regular
// file of kLeastChunkedFile bytes or more that nothing has read yet is looked at with pread(2),
// not through the source, so that its first bytes still decide how it is read (in chunks); a
// smaller one is told from the first block the source reads of it. With ForeignFiles::refused a
// file whose first line is plainly something else is F6540 (sao/foreign_start.hpp) instead.
// `cut_line`, when given, is set to the line where a document cut off ends (0 for none).
bool read_xml_file(InputSource& source, SaoRecord& record, const RecordCallback& take,
                   ForeignFiles foreign = ForeignFiles::read_as_sao, long* cut_line = nullptr);

}  // namespace saotables
