#include "reading/chunk_workers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/worker_threads.hpp"
#include "input/gzip_stream.hpp"
#include "reading/record_loop.hpp"
#include "sao/chunk_records.hpp"

namespace saotables {

namespace {

// Workers at most: beyond this many the filing of the records, which is done by one thread in
// file order, and the run's fixed costs bound the time, and more would only take memory (a
// buffer and a slot of records each) and cpus from other work.
constexpr int kMostWorkers = 8;
// Chunks read ahead beside one for each worker, so that the workers seldom wait for the
// filing to take one: a slot's memory is the changes of its chunk's records, about half the
// chunk's bytes. With eight workers, six chunks of 64 kB beside them read as fast as ten; four
// were a little slower.
constexpr long long kSlotsBesideWorkers = 6;
constexpr long long kClosed = LLONG_MAX;
constexpr std::size_t kSlack = 4096;

// Bytes of the file from `offset` on, as many as `to` holds or the file has; fewer where a
// read fails (the ordinary reader meets the failure again in its turn).
std::size_t read_at(int fd, char* to, std::size_t length, long long offset) {
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, to + got, length - got, offset + static_cast<long long>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return got;
}

// One chunk's records in flight: taken by a worker when `free_for` is its chunk's number,
// handed back when `ready` is.
struct Slot {
  std::atomic<long long> free_for{0};
  std::atomic<long long> ready{-1};
  ChunkRecords records;
};

}  // namespace

// The workers and the chunks in flight. The workers wait between files; for each file they
// take its chunks in turn until there are none left or the file is left early.
class ChunkWorkers {
 public:
  ChunkWorkers(const ChunkPlan& plan, int workers)
      : plan_(plan),
        slot_count_(workers + kSlotsBesideWorkers),
        // Left unzeroed: a slot has room for the changes of a chunk of the largest records,
        // and only the pages its chunks fill take memory.
        slots_(std::make_unique_for_overwrite<Slot[]>(static_cast<std::size_t>(slot_count_))) {
    // Fewer workers than asked for, where no more can be had: the ones started do all the
    // chunks.
    start_threads(threads_, static_cast<std::size_t>(workers), [this, &plan](std::size_t) {
      return [this, reader = make_chunk_reader(plan.chunk_bytes + plan.reach_bytes + 1)] {
        work(*reader);
      };
    });
  }

  ~ChunkWorkers() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    file_changed_.notify_all();
    leave_file();
    for (std::thread& thread : threads_) thread.join();
  }

  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  bool started() const { return !threads_.empty(); }
  const ChunkPlan& plan() const { return plan_; }

  // Sets the workers on a file: its chunks from the first on.
  void start_file(int fd, long long file_end) {
    std::unique_lock lock(mutex_);
    all_idle_.wait(lock, [this] { return busy_ == 0; });
    file_ = File{fd, file_end,
                 (file_end + static_cast<long long>(plan_.chunk_bytes) - 1) /
                     static_cast<long long>(plan_.chunk_bytes)};
    for (long long i = 0; i < slot_count_; ++i) {
      slots_[static_cast<std::size_t>(i)].free_for.store(i);
      slots_[static_cast<std::size_t>(i)].ready.store(-1);
    }
    next_chunk_.store(0);
    leaving_.store(false);
    ++generation_;
    lock.unlock();
    file_changed_.notify_all();
  }

  // Takes the workers off the file, wherever they are, and waits until none reads it.
  void leave_file() {
    leaving_.store(true);
    for (long long i = 0; i < slot_count_; ++i) {
      Slot& slot = slots_[static_cast<std::size_t>(i)];
      slot.free_for.store(kClosed);
      slot.free_for.notify_all();
    }
    std::unique_lock lock(mutex_);
    all_idle_.wait(lock, [this] { return busy_ == 0; });
  }

  long long chunks() const { return file_.chunks; }
  long long chunk_end(long long chunk) const {
    return std::min(file_.end, (chunk + 1) * static_cast<long long>(plan_.chunk_bytes));
  }

  // The records of chunk `chunk` of the file, once a worker has read them; valid until
  // release(chunk).
  const ChunkRecords& records(long long chunk) {
    Slot& slot = slot_of(chunk);
    for (long long seen = slot.ready.load(); seen != chunk; seen = slot.ready.load()) {
      slot.ready.wait(seen);
    }
    return slot.records;
  }

  void release(long long chunk) {
    Slot& slot = slot_of(chunk);
    slot.free_for.store(chunk + slot_count_);
    slot.free_for.notify_all();
  }

 private:
  struct File {
    int fd = -1;
    long long end = 0;
    long long chunks = 0;
  };

  Slot& slot_of(long long chunk) { return slots_[static_cast<std::size_t>(chunk % slot_count_)]; }

  void work(ChunkReader& reader) {
    long long seen_generation = 0;
    for (;;) {
      File file;
      {
        std::unique_lock lock(mutex_);
        file_changed_.wait(lock, [&] { return closing_ || generation_ != seen_generation; });
        if (closing_) return;
        seen_generation = generation_;
        file = file_;
        ++busy_;
      }
      read_chunks(file, reader);
      {
        const std::lock_guard lock(mutex_);
        --busy_;
      }
      all_idle_.notify_all();
    }
  }

  // The chunks of the file this worker takes, each read into its slot once the slot is free.
  // Beyond its chunk a worker reads twice the longest record it has met in the file, once it
  // has met one, and the plan's first reach before, rather than all its reach: most of those
  // bytes are read again for the next chunk, and the pages of its buffer that it never needs
  // take no memory. A chunk whose last record runs past the bytes read is read again with all
  // the reach.
  void read_chunks(const File& file, ChunkReader& reader) {
    std::size_t longest = 0;
    for (;;) {
      const long long chunk = next_chunk_.fetch_add(1);
      if (chunk >= file.chunks || leaving_.load()) return;
      Slot& slot = slot_of(chunk);
      for (long long seen = slot.free_for.load(); seen != chunk; seen = slot.free_for.load()) {
        if (leaving_.load()) return;
        slot.free_for.wait(seen);
      }
      if (leaving_.load()) return;
      const std::size_t beyond = std::min(
          plan_.reach_bytes, longest == 0 ? plan_.first_reach_bytes : 2 * longest + kSlack);
      if (!read_chunk_with(file, reader, chunk, beyond, slot.records) &&
          slot.records.wants_more_bytes) {
        read_chunk_with(file, reader, chunk, plan_.reach_bytes, slot.records);
      }
      for (std::size_t i = 0; i < slot.records.count; ++i) {
        longest = std::max<std::size_t>(longest, slot.records.records[i].bytes);
      }
      slot.ready.store(chunk);
      slot.ready.notify_one();
    }
  }

  // Reads the chunk's bytes and `beyond` bytes after it, as many as the reader holds and the
  // file has, and the chunk's records into `out`. Returns whether that read all the reach
  // allows.
  bool read_chunk_with(const File& file, ChunkReader& reader, long long chunk,
                       std::size_t beyond, ChunkRecords& out) {
    const long long start = chunk * static_cast<long long>(plan_.chunk_bytes);
    const long long read_from = chunk == 0 ? 0 : start - 1;
    const long long end = std::min(file.end, start + static_cast<long long>(plan_.chunk_bytes));
    const std::span<char> room = held_room(reader.source);
    const auto bytes_to = [&](std::size_t past_end) {
      return static_cast<std::size_t>(
          std::min({static_cast<long long>(room.size()),
                    end - read_from + static_cast<long long>(past_end), file.end - read_from}));
    };
    const std::size_t wanted = bytes_to(beyond);
    const std::size_t got = read_at(file.fd, room.data(), wanted, read_from);
    read_chunk(reader, read_from, got, start, end, file.end, out);
    return got < wanted || wanted == bytes_to(plan_.reach_bytes);
  }

  const ChunkPlan plan_;
  const long long slot_count_;
  std::unique_ptr<Slot[]> slots_;
  File file_;  // set by the filing thread while no worker reads
  std::atomic<long long> next_chunk_{0};
  std::atomic<bool> leaving_{false};

  std::mutex mutex_;  // guards the fields below
  std::condition_variable file_changed_;
  std::condition_variable all_idle_;
  long long generation_ = 0;  // counts the files started
  int busy_ = 0;              // workers reading the file
  bool closing_ = false;

  std::vector<std::thread> threads_;  // last: started when everything above is in place
};

namespace {

// Whether the source is a regular plain file of the plan's size, not yet read, at its start.
bool suits_chunks(const InputSource& source, const ChunkPlan& plan) {
  if (!untouched_file(source) || source.file_size() < std::max(plan.least_file_bytes, 2LL)) {
    return false;
  }
  if (::lseek(source.fd(), 0, SEEK_CUR) != 0) return false;
  char magic[2];
  return read_at(source.fd(), magic, sizeof magic, 0) == sizeof magic &&
         !has_gzip_magic(magic, sizeof magic);
}

// The plan as a source's buffer allows it: a worker may see no more of the file at once than
// the ordinary reader's buffer holds, so that what a read looks ahead at is within reach of
// both alike.
ChunkPlan plan_for(const InputSource& source, const ChunkPlan& asked) {
  ChunkPlan plan = asked;
  plan.chunk_bytes = std::max<std::size_t>(std::min(plan.chunk_bytes, source.capacity() / 2), 1);
  plan.reach_bytes = std::min(plan.reach_bytes, source.capacity() - plan.chunk_bytes - 1);
  return plan;
}

// Takes the workers off the file when the reading of it ends, however it ends.
struct FileLeft {
  ChunkWorkers& workers;
  ~FileLeft() { workers.leave_file(); }
};

// The chunks of the file as batches, each handed back to the workers when the next is taken.
class ChunkBatches final : public RecordBatches {
 public:
  explicit ChunkBatches(ChunkWorkers& workers) : workers_(workers) {}

  bool next(RecordBatch& batch) override {
    if (chunk_ >= 0) workers_.release(chunk_);
    if (++chunk_ >= workers_.chunks()) return false;
    const ChunkRecords& found = workers_.records(chunk_);
    batch.records = std::span(found.records.data(), found.count);
    batch.changes = found.changes.data();
    batch.end = workers_.chunk_end(chunk_);
    return true;
  }

 private:
  ChunkWorkers& workers_;
  long long chunk_ = -1;
};

}  // namespace

ChunkedReading::ChunkedReading() = default;
ChunkedReading::ChunkedReading(const ChunkPlan& chosen) : plan(chosen) {}
ChunkedReading::~ChunkedReading() = default;

bool read_file_in_chunks(InputSource& source, SaoRecord& record, const RecordCallback& take,
                         ChunkedReading& reading, long* cut_line) {
  const ChunkPlan plan = plan_for(source, reading.plan);
  if (!suits_chunks(source, plan)) return false;
  if (!reading.workers) {
    // One cpu is left to the thread that files the records, where there are more than two.
    const int workers = plan.workers > 0
                            ? plan.workers
                            : std::min(std::max(cpus_to_run_on() - 1, 2), kMostWorkers);
    if (plan.workers <= 0 && cpus_to_run_on() < 2) return false;
    reading.workers = std::make_unique<ChunkWorkers>(plan, workers);
  }
  ChunkWorkers& chunks = *reading.workers;
  if (!chunks.started() || chunks.plan().chunk_bytes != plan.chunk_bytes ||
      chunks.plan().reach_bytes != plan.reach_bytes) {
    return false;
  }
  // The chunks are read nearly in order: a file not yet in the cache is still read ahead.
  ::posix_fadvise(source.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  chunks.start_file(source.fd(), source.file_size());
  const FileLeft left{chunks};
  continue_plain_file(source, 0, 0);
  ChunkBatches batches(chunks);
  const long cut = read_file_records(source, record, &batches, take);
  if (cut_line != nullptr) *cut_line = cut;
  return true;
}

bool read_file_in_chunks(InputSource& source, SaoRecord& record, const RecordCallback& take,
                         const ChunkPlan& plan) {
  ChunkedReading reading(plan);
  return read_file_in_chunks(source, record, take, reading);
}

}  // namespace saotables
