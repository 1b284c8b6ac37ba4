// The thread that opens the inputs of a run ahead of the reading. While one file is read, it
// opens the next ones in turn and reads each small regular file whole into a slot of a fixed
// pool, so that the reading seldom waits for the file system: with thousands of small files
// the open, fstat, read and close calls cost about as much as the reading itself.
//
// It only ever prepares. Whatever it cannot do quietly (standard input, anything but a regular
// file, the output file, every failure to open or read) it leaves to the reader, who opens that
// input itself when it comes to it, just as without the thread: its error comes at the same
// point of the reading with the same report, and nothing is reported out of order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "run/month_inputs.hpp"

namespace saotables {

// What the thread may hold at once, whatever the inputs: `files` inputs prepared ahead and
// `bytes` of them read, packed one after the other in a ring. A file larger than a quarter of
// the bytes is handed over open, to be read as any file is read.
struct ReadAheadPool {
  std::size_t files = 256;
  std::size_t bytes = std::size_t{512} << 10;
};

// An input as the thread prepared it.
struct OpenedAhead {
  bool by_reader = true;        // the reader opens it itself (nothing else below is set)
  int fd = -1;                  // open, positioned behind `bytes`; -1: they are the whole file
  long long size = 0;           // its regular_file_size at the opening
  std::span<const char> bytes;  // its first bytes (all of them when fd is -1)
};

class OpenerThread {
 public:
  // Starts on input 1 (input 0 is open already). The inputs' list must stay as it is while
  // the thread runs. Throws std::system_error when no thread can be started.
  OpenerThread(const MonthInputs& inputs, const GuardedOutput& output, ReadAheadPool pool);
  // Stops the thread wherever it is, waits for it, and closes what it opened and nobody took.
  ~OpenerThread();
  OpenerThread(const OpenerThread&) = delete;
  OpenerThread& operator=(const OpenerThread&) = delete;

  // Input `index`, the next in turn (1, 2, ...), once it is prepared: its fd is the caller's
  // from now on, its bytes stay in place until the next call, which frees them.
  OpenedAhead take(std::size_t index);

 private:
  // The folder the thread opens files in, kept open from one of its files to the next.
  struct OpenFolder {
    int fd = -1;
    std::uint32_t index = MonthInputs::kNamedFile;
  };

  void run() noexcept;
  void prepare(std::size_t index, OpenFolder& folder);
  OpenedAhead open_ahead(std::size_t index, OpenFolder& folder) const noexcept;
  // Reads the file open in `ahead` into the ring at `at`, at most `room` bytes.
  void read_ahead(OpenedAhead& ahead, std::size_t at, std::size_t room) const noexcept;
  std::size_t slot_of(std::size_t index) const { return (index - 1) % pool_.files; }

  // Under the lock. The thread goes on when it has a free slot, `bytes` free in the ring and
  // no file handed over open is being read; once it has had to wait, only when half the slots
  // and half the ring are free again, so that it is woken once for many files. Returns false
  // when the thread is to stop.
  bool wait_for_room(std::unique_lock<std::mutex>& lock, std::size_t bytes);
  bool has_room(std::size_t files, std::size_t bytes) const;
  // Whether the reader, waiting, has enough to go on with: the input it wants and the ones
  // after it up to reader_wants_, or whatever there is when the thread can add no more.
  bool reader_may_go() const;

  const MonthInputs& inputs_;
  const GuardedOutput output_;
  const ReadAheadPool pool_;
  const std::size_t largest_read_;  // files up to this size are read into the ring
  std::unique_ptr<char[]> ring_;    // pool_.bytes
  std::vector<OpenedAhead> slots_;  // input i in slots_[slot_of(i)]
  std::vector<std::size_t> ends_;   // where in the ring's written bytes input i ends

  std::mutex mutex_;  // guards the fields below; a slot belongs to the side that holds its turn
  std::condition_variable opener_wake_;
  std::condition_variable reader_wake_;
  std::size_t prepared_ = 0;    // inputs 1 .. prepared_ are prepared
  std::size_t released_ = 0;    // inputs 1 .. released_ are done with: their slots are free
  std::size_t written_ = 0;     // bytes put into the ring so far (counted on, not wrapped)
  std::size_t freed_ = 0;       // of them, those done with
  std::size_t hold_until_ = 0;  // a file handed over open: nothing is read until it is done
  std::size_t opener_needs_files_ = 0;
  std::size_t opener_needs_bytes_ = 0;
  std::size_t reader_index_ = 0;
  std::size_t reader_wants_ = 0;
  bool opener_waiting_ = false;
  bool reader_waiting_ = false;
  bool stopping_ = false;
  bool finished_ = false;

  std::size_t taken_ = 0;  // the reader's: the last input taken
  std::thread thread_;     // last: started when everything above is in place
};

}  // namespace saotables
