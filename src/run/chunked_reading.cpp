#include "run/chunked_reading.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "run/record_filing.hpp"
#include "run/signals_held.hpp"
#include "sao/chunk_records.hpp"
#include "sao/gzip_stream.hpp"
#include "sao/record_changes.hpp"
#include "sao/sao_reader.hpp"

namespace saotables {

namespace {

constexpr int kMostWorkers = 4;
// Chunks read ahead beside one for each worker.
constexpr long long kSlotsBesideWorkers = 2;
// Chunks in flight at least, so that few workers seldom wait for the filing to take one.
constexpr long long kLeastSlots = 6;
constexpr long long kClosed = LLONG_MAX;
constexpr std::size_t kSlack = 4096;

int cpus_to_run_on() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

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

class ChunkWorkers {
 public:
  ChunkWorkers(int fd, long long file_end, const ChunkPlan& plan, int workers)
      : fd_(fd),
        file_end_(file_end),
        plan_(plan),
        chunks_((file_end + static_cast<long long>(plan.chunk_bytes) - 1) /
                static_cast<long long>(plan.chunk_bytes)),
        slot_count_(std::max<long long>(workers + kSlotsBesideWorkers, kLeastSlots)),
        slots_(std::make_unique<Slot[]>(static_cast<std::size_t>(slot_count_))) {
    for (long long i = 0; i < slot_count_; ++i) slots_[static_cast<std::size_t>(i)].free_for = i;
    const SignalsHeld held;
    try {
      for (int i = 0; i < workers; ++i) {
        auto reader = make_chunk_reader(plan.chunk_bytes + plan.reach_bytes + 1);
        threads_.emplace_back([this, r = std::move(reader)] { work(*r); });
      }
    } catch (const std::system_error&) {
      // Fewer workers than asked for: the ones started do all the chunks.
    } catch (const std::bad_alloc&) {
    }
  }

  ~ChunkWorkers() {
    stop_.store(true);
    for (long long i = 0; i < slot_count_; ++i) {
      Slot& slot = slots_[static_cast<std::size_t>(i)];
      slot.free_for.store(kClosed);
      slot.free_for.notify_all();
    }
    for (std::thread& thread : threads_) thread.join();
  }

  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  bool started() const { return !threads_.empty(); }
  long long chunks() const { return chunks_; }
  long long chunk_end(long long chunk) const {
    return std::min(file_end_, (chunk + 1) * static_cast<long long>(plan_.chunk_bytes));
  }

  // The records of chunk `chunk`, once a worker has read them; valid until release(chunk).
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
  Slot& slot_of(long long chunk) { return slots_[static_cast<std::size_t>(chunk % slot_count_)]; }

  void work(ChunkReader& reader) {
    // Beyond its chunk a worker reads twice the longest record it has met, once it has met
    // one, rather than all its reach: most of those bytes are read again for the next chunk.
    std::size_t longest = 0;
    for (;;) {
      const long long chunk = next_chunk_.fetch_add(1);
      if (chunk >= chunks_) return;
      Slot& slot = slot_of(chunk);
      for (long long seen = slot.free_for.load(); seen != chunk; seen = slot.free_for.load()) {
        if (stop_.load()) return;
        slot.free_for.wait(seen);
      }
      if (stop_.load()) return;
      const long long start = chunk * static_cast<long long>(plan_.chunk_bytes);
      const long long read_from = chunk == 0 ? 0 : start - 1;
      const std::size_t beyond =
          longest == 0 ? plan_.reach_bytes : std::min(plan_.reach_bytes, 2 * longest + kSlack);
      const auto wanted = static_cast<std::size_t>(
          std::min({static_cast<long long>(reader.source.capacity),
                    chunk_end(chunk) - read_from + static_cast<long long>(beyond),
                    file_end_ - read_from}));
      const std::size_t got = read_at(fd_, reader.source.buffer.get(), wanted, read_from);
      read_chunk(reader, read_from, got, start, chunk_end(chunk), file_end_, slot.records);
      for (std::size_t i = 0; i < slot.records.count; ++i) {
        longest = std::max<std::size_t>(longest, slot.records.records[i].bytes);
      }
      slot.ready.store(chunk);
      slot.ready.notify_one();
    }
  }

  int fd_;
  long long file_end_;
  ChunkPlan plan_;
  long long chunks_;
  long long slot_count_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<long long> next_chunk_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Whether the source is a regular plain file of the plan's size, not yet read, at its start.
bool suits_chunks(const InputSource& source, const ChunkPlan& plan) {
  if (source.console || source.fd < 0 || !source.ahead.empty() || source.bytes_read != 0 ||
      source.filled != 0 || !source.detect_compression ||
      source.file_size < std::max(plan.least_file_bytes, 2LL)) {
    return false;
  }
  if (::lseek(source.fd, 0, SEEK_CUR) != 0) return false;
  char magic[2];
  return read_at(source.fd, magic, sizeof magic, 0) == sizeof magic &&
         !has_gzip_magic(magic, sizeof magic);
}

}  // namespace

bool read_file_in_chunks(InputSource& source, SaoRecord& record, MonthStore& store,
                         Console& console, const ChunkPlan& asked) {
  // A worker may see no more of the file at once than the ordinary reader's buffer holds:
  // what a read looks ahead at must be within reach of both alike.
  ChunkPlan plan = asked;
  plan.chunk_bytes = std::max<std::size_t>(std::min(plan.chunk_bytes, source.capacity / 2), 1);
  plan.reach_bytes = std::min(plan.reach_bytes, source.capacity - plan.chunk_bytes - 1);
  if (!suits_chunks(source, plan)) return false;
  const int workers = plan.workers > 0 ? plan.workers : std::min(cpus_to_run_on(), kMostWorkers);
  if (plan.workers <= 0 && workers < 2) return false;
  ChunkWorkers chunks(source.fd, source.file_size, plan, workers);
  if (!chunks.started()) return false;
  // The chunks are read nearly in order: a file not yet in the cache is still read ahead.
  ::posix_fadvise(source.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  source.detect_compression = false;
  long long next = 0;  // where the next record begins
  long line = 0;       // the lines before it
  for (long long chunk = 0; chunk < chunks.chunks(); ++chunk) {
    const ChunkRecords& found = chunks.records(chunk);
    const long long end = chunks.chunk_end(chunk);
    std::size_t i = 0;
    while (next < end) {
      while (i < found.count && found.records[i].start < next) ++i;
      if (i < found.count && found.records[i].start == next) {
        const ChunkRecord& taken = found.records[i++];
        lay_on_changes(found.changes.data() + taken.changes, record);
        next += taken.bytes;
        line += static_cast<long>(taken.lines);
      } else {
        if (source_offset(source) != next || source.line_number != line) {
          reposition_file_source(source, next, line);
        }
        if (SaoReader(source, record, KeptValues::used_groups)) return true;
        next = source_offset(source);
        line = source.line_number;
      }
      file_record(record, store, console);
    }
    chunks.release(chunk);
  }
  return true;
}

}  // namespace saotables
