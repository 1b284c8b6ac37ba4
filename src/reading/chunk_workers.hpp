// A large plain file read in chunks on worker threads (sao/chunk_records.hpp), its records
// laid onto the run's one record and handed on strictly in file order
// (reading/record_loop.hpp), with the same result as reading it record by record: the same
// records, errors and end. Where the records a
// worker found do not begin where the record before ended (a wrong guess of a chunk's first
// record), and wherever a worker left a record (an error, a record longer than a worker's
// reach, the end of the file), the file is read record by record by the ordinary reader
// until a record it reads ends where one a worker found begins. Memory stays fixed: a
// buffer per worker and a few chunks' records in flight.
#pragma once

#include <cstddef>
#include <memory>

#include "input/input_source.hpp"
#include "reading/record_loop.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

struct ChunkPlan {
  // The memory of the workers grows with it: each reads a chunk and a little beyond into its
  // buffer, and each chunk in flight keeps its records' changes, about half its bytes.
  std::size_t chunk_bytes = std::size_t{64} << 10;
  std::size_t reach_bytes = std::size_t{64} << 10;  // read beyond a chunk for its last record
  // Read beyond a worker's first chunk of a file, before it has met a record of the file: more
  // than most records take. A chunk whose last record runs past is read again with all the
  // reach.
  std::size_t first_reach_bytes = std::size_t{16} << 10;
  int workers = 0;  // 0: one for each cpu the process may run on but one, two at least, 8 at most
  long long least_file_bytes = kLeastChunkedFile;  // smaller files are read record by record
};

class ChunkWorkers;

// The workers of a run, started for the first file read in chunks and kept for the next ones,
// so that a folder of large files starts its threads and takes its buffers once.
struct ChunkedReading {
  ChunkPlan plan;
  std::unique_ptr<ChunkWorkers> workers;
  ChunkedReading();
  explicit ChunkedReading(const ChunkPlan& plan);
  ~ChunkedReading();  // stops the workers and waits for them
  ChunkedReading(const ChunkedReading&) = delete;
  ChunkedReading& operator=(const ChunkedReading&) = delete;
};

// Reads the file that `source` has just been made or restarted for, and hands its records to
// `take`, when it is a regular plain file of at least least_file_bytes read from its start,
// and at least two cpus (or the workers asked for) are there. Returns false, having read
// nothing, otherwise. Errors are thrown as the ordinary reader throws them; the workers have
// left the file when it returns or throws. `cut_line`, when given, is set as
// read_file_records returns it.
bool read_file_in_chunks(InputSource& source, SaoRecord& record, const RecordCallback& take,
                         ChunkedReading& reading, long* cut_line = nullptr);
// The same with workers of its own.
bool read_file_in_chunks(InputSource& source, SaoRecord& record, const RecordCallback& take,
                         const ChunkPlan& plan = {});

}  // namespace saotables
