// The threads that prepare the inputs of a run ahead of the reading. While one file is read,
// a few threads take the next inputs in turn, each on its own: it opens one (openat + fstat),
// reads it whole into a slot of fixed size when it is a small regular file, closes it, and
// reads its records (sao/chunk_records.hpp: the whole file is one chunk, whose every record
// starts where the one before ended) into packed changes, so that the reader only lays them
// onto the run's record and hands them on. With thousands of small files the open, fstat, read
// and close calls and the parsing cost more than the filing; spread over the threads they
// keep pace with it. The inputs are handed to the reader strictly in their order; while the
// one it is to take next is not ready, the reader prepares the next ones in turn itself
// rather than sleep (and be woken late on a busy machine).
//
// They only ever prepare. Whatever they cannot do quietly (standard input, anything but a
// regular file, the output file, a file larger than a slot, every failure to open or read)
// they leave to the reader, who opens that input itself when it comes to it, just as without
// them: its error comes at the same point of the reading with the same report, and nothing is
// reported out of order. A record they cannot settle (an error, anything odd) and the rest of
// its file are read by the ordinary reader from the bytes they read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "input/month_inputs.hpp"
#include "sao/chunk_records.hpp"

namespace saotables {

// What the threads may hold at once, whatever the inputs: `files` inputs prepared ahead, each
// in a slot of its own that holds a file of up to bytes / files bytes (a larger file is left
// to the reader), and no more threads than `open_files` (each has one file open at a time,
// fewer where the limit of open files is low). `threads`: how many prepare; 0, one for each
// cpu the process may run on, at most ten (and none on one cpu: threads_pay).
struct ReadAheadLimits {
  std::size_t files = 128;
  std::size_t bytes = std::size_t{4} << 20;
  std::size_t open_files = 32;
  std::size_t threads = 0;
};

// Whether threads are to prepare the inputs: where the pool leaves their number open, not on
// a single cpu, where they would only take turns with the reader.
bool threads_pay(const ReadAheadLimits& pool);

// An input as the threads prepared it.
struct OpenedAhead {
  bool by_reader = true;        // the reader opens it itself (nothing else below is set)
  long long size = 0;           // its regular_file_size at the opening
  // Its first records as read ahead (none for gzip data), each as its changes at
  // changes + records[i].changes; then, unless they are `whole`, the file's records, from
  // byte `rest` on, as line `lines` + 1, are for the ordinary reader: `bytes`, to its end.
  std::span<const ChunkRecord> records;
  const unsigned char* changes = nullptr;
  bool whole = false;
  std::size_t rest = 0;
  long lines = 0;
  std::span<const char> bytes;
};

class ReadAheadPool {
 public:
  // What a slot keeps of the records read ahead; those of a file with more, or larger, are
  // read by the ordinary reader.
  static constexpr std::size_t kKeptRecords = 16;
  static constexpr std::size_t kKeptChangeBytes = std::size_t{8} << 10;

  // Starts on input 1 (input 0 is open already). The inputs' list must stay as it is while
  // the threads run. Throws std::system_error when no thread can be started.
  ReadAheadPool(const MonthInputs& inputs, const GuardedOutput& output, ReadAheadLimits pool);
  // Stops the threads wherever they are and waits for them.
  ~ReadAheadPool();
  ReadAheadPool(const ReadAheadPool&) = delete;
  ReadAheadPool& operator=(const ReadAheadPool&) = delete;

  // Input `index`, the next in turn (1, 2, ...), once it is prepared; what it points to stays
  // in place until the next call, which frees it.
  OpenedAhead take(std::size_t index);

 private:
  struct Slot {
    std::atomic<std::uint32_t> ready{0};  // the input prepared in it
    OpenedAhead ahead;
    std::unique_ptr<ChunkRecord[]> records;  // the first kKeptRecords records read ahead
  };
  // The folder a thread opens files in, kept open from one of its files to the next.
  struct OpenFolder {
    int fd = -1;
    std::uint32_t index = MonthInputs::kNamedFile;
  };

  // What each thread reads a file with: the file's bytes and its records.
  struct Reading {
    std::unique_ptr<ChunkReader> reader;
    std::unique_ptr<ChunkRecords> found;
  };

  void prepare_inputs(Reading& reading) noexcept;  // each thread's
  // The next input in turn, taken only once its slot is free: a thread that sleeps while it
  // waits for a slot (and may be woken late on a busy machine) holds up no input of the
  // reader's. 0 when there is none left or the pool stops.
  std::size_t claim_next();
  // The reader's: prepares the next input in turn when there is room for it; false when there
  // is none, or no input left.
  bool prepare_one_more();
  void prepare_and_mark(std::size_t index, Reading& reading, OpenFolder& folder);
  void prepare(std::size_t index, Reading& reading, OpenFolder& folder);
  // Opens input `index` and reads it whole into `into`; its fd is closed again.
  OpenedAhead read_whole(std::size_t index, OpenFolder& folder, char* into) const noexcept;
  void release(std::size_t index);  // the reader's: done with inputs up to `index`
  void wait_for_slot(std::size_t index);
  void wait_until_ready(Slot& slot, std::size_t index);
  void mark_ready(Slot& slot, std::size_t index);
  Slot& slot_of(std::size_t index) { return slots_[(index - 1) % pool_.files]; }
  // The slot's room in the pages: the changes of its records, then the bytes of its file
  // that are left to the reader.
  unsigned char* changes_of(std::size_t index) const {
    return reinterpret_cast<unsigned char*>(pages_.get() + (index - 1) % pool_.files * stride_);
  }
  char* rest_of(std::size_t index) const {
    return pages_.get() + (index - 1) % pool_.files * stride_ + kKeptChangeBytes;
  }
  std::size_t last_index() const { return input_count(inputs_) - 1; }
  void stop() noexcept;

  const MonthInputs& inputs_;
  const GuardedOutput output_;
  const ReadAheadLimits pool_;
  const std::size_t largest_read_;  // files up to this size are read into their slot
  const std::size_t slot_bytes_;
  const std::size_t stride_;        // the room of one slot in pages_
  std::unique_ptr<Slot[]> slots_;   // input i in slot_of(i)
  std::unique_ptr<char[]> pages_;   // one room for all the slots: only the pages used count
  std::vector<Reading> readings_;   // one for each thread
  Reading reader_reading_;          // the reader's, and the folder it has open
  OpenFolder reader_folder_;
  std::atomic<std::size_t> next_{1};
  // Inputs in a row that a thread that has had to wait waits for (a quarter of the slots, so
  // that neither side ever waits for what only the other's waiting would free).
  const std::size_t batch_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> released_{0};  // inputs 1 .. released_ are done with
  std::atomic<std::uint32_t> wake_at_{UINT32_MAX};  // threads sleep until released_ is this
  std::atomic<std::uint32_t> reader_waits_for_{0};  // the reader sleeps until it is ready
  std::vector<std::thread> threads_;  // last: started when everything above is in place
};

}  // namespace saotables
