// The threads that open the inputs of a run ahead of the reading. While one file is read, one
// thread opens the next ones in turn and a second (or, on fewer than three cpus, the same)
// reads each small regular file whole into a ring of fixed size and closes it, so that the
// reading seldom waits for the file system: with thousands of small files the open, fstat,
// read and close calls cost more than the reading itself. The files are read in the order of
// the inputs, one at a time.
//
// They only ever prepare. Whatever they cannot do quietly (standard input, anything but a
// regular file, the output file, every failure to open or read) they leave to the reader, who
// opens that input itself when it comes to it, just as without them: its error comes at the
// same point of the reading with the same report, and nothing is reported out of order.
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

// What the threads may hold at once, whatever the inputs: `files` inputs prepared ahead,
// `bytes` of them read, packed one after the other in a ring, and `open_files` of them open
// at a time (fewer where the limit of open files is low). A file larger than a quarter of the
// bytes is handed over open, to be read as any file is read. `threads`: 1, one thread opens
// and reads the files; 2, one opens them and another reads them; any other number, two where
// the process may run on three cpus or more, else one.
struct ReadAheadPool {
  std::size_t files = 256;
  std::size_t bytes = std::size_t{512} << 10;
  std::size_t open_files = 32;
  std::size_t threads = 0;
};

// An input as the threads prepared it.
struct OpenedAhead {
  bool by_reader = true;        // the reader opens it itself (nothing else below is set)
  int fd = -1;                  // open, positioned behind `bytes`; -1: they are the whole file
  long long size = 0;           // its regular_file_size at the opening
  std::span<const char> bytes;  // its first bytes (all of them when fd is -1)
};

class OpenerThread {
 public:
  // Starts on input 1 (input 0 is open already). The inputs' list must stay as it is while
  // the threads run. Throws std::system_error when no thread can be started.
  OpenerThread(const MonthInputs& inputs, const GuardedOutput& output, ReadAheadPool pool);
  // Stops the threads wherever they are, waits for them, and closes what they opened and
  // nobody took.
  ~OpenerThread();
  OpenerThread(const OpenerThread&) = delete;
  OpenerThread& operator=(const OpenerThread&) = delete;

  // Input `index`, the next in turn (1, 2, ...), once it is prepared: its fd is the caller's
  // from now on, its bytes stay in place until the next call, which frees them.
  OpenedAhead take(std::size_t index);

 private:
  // The folder the opener opens files in, kept open from one of its files to the next.
  struct OpenFolder {
    int fd = -1;
    std::uint32_t index = MonthInputs::kNamedFile;
  };

  void open_inputs(bool fill_too) noexcept;  // the opener's thread (the filler's too)
  void fill_ring() noexcept;                 // the filler's thread, when it has one
  bool open_next(std::size_t index, std::unique_lock<std::mutex>& lock, OpenFolder& folder);
  bool fill(std::size_t index, std::unique_lock<std::mutex>& lock);
  OpenedAhead open_ahead(std::size_t index, OpenFolder& folder) const noexcept;
  // Reads the file open in `ahead` into the ring at `at`, at most `room` bytes.
  void read_ahead(OpenedAhead& ahead, std::size_t at, std::size_t room) const noexcept;
  std::size_t slot_of(std::size_t index) const { return (index - 1) % pool_.files; }
  std::size_t last_index() const { return input_count(inputs_) - 1; }
  void stop() noexcept;

  // Under the lock. Each thread goes on as soon as it can; once it has had to wait, only when
  // there is enough for several files again (half the room, a quarter of the slots), or when
  // the thread it waits for is waiting itself, so that each is woken once for many files.
  bool opener_may_go(std::size_t files) const;
  bool filler_has_inputs() const;
  bool ring_has_room(std::size_t bytes) const;
  bool reader_may_go() const;
  void wake_waiters();

  const MonthInputs& inputs_;
  const GuardedOutput output_;
  const ReadAheadPool pool_;
  const std::size_t largest_read_;  // files up to this size are read into the ring
  std::unique_ptr<char[]> ring_;    // pool_.bytes
  std::vector<OpenedAhead> slots_;  // input i in slots_[slot_of(i)]
  std::vector<std::size_t> ends_;   // where in the ring's written bytes input i ends

  std::mutex mutex_;  // guards the fields below; a slot belongs to the side that holds its turn
  std::condition_variable opener_wake_;
  std::condition_variable filler_wake_;
  std::condition_variable reader_wake_;
  std::size_t opened_ = 0;      // inputs 1 .. opened_ are opened (or left to the reader)
  std::size_t prepared_ = 0;    // inputs 1 .. prepared_ are read ahead as far as they are
  std::size_t released_ = 0;    // inputs 1 .. released_ are done with: their slots are free
  std::size_t written_ = 0;     // bytes put into the ring so far (counted on, not wrapped)
  std::size_t freed_ = 0;       // of them, those done with
  std::size_t hold_until_ = 0;  // a file handed over open: nothing is read until it is done
  std::size_t opener_needs_ = 0;
  std::size_t filler_index_ = 0;
  std::size_t filler_wants_ = 0;
  std::size_t filler_needs_bytes_ = 0;
  std::size_t reader_index_ = 0;
  std::size_t reader_wants_ = 0;
  bool opener_waiting_ = false;
  bool filler_waits_for_inputs_ = false;
  bool filler_waits_for_room_ = false;
  bool reader_waiting_ = false;
  bool stopping_ = false;
  bool opener_done_ = false;
  bool filler_done_ = false;

  std::size_t taken_ = 0;  // the reader's: the last input taken
  std::thread opener_;     // last: started when everything above is in place
  std::thread filler_;
};

}  // namespace saotables
