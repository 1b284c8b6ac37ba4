#include "input/gzip_stream_ahead.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "core/removal_on_signal.hpp"
#include "input/aligned_bytes.hpp"

namespace saotables {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{128} << 10;
constexpr long long kBlocks = 4;
constexpr std::size_t kMemberEnds = 64;  // the most members ending in one block

// A member that ends in a block, after the block's first `at` bytes, and its trailer.
struct MemberEnd {
  std::size_t at = 0;
  GzipTrailer trailer;
};

bool one_cpu() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2;
}

}  // namespace

struct GzipAhead {
  GzipStream& stream;
  int fd = -1;               // the thread's own descriptor of the file
  long long file_size = 0;   // as opened, from where the reading began: no more is asked for
  long long bytes_read = 0;  // of those, read by the source and then by the thread
  long long offset = 0;      // where in the file the thread reads next
  std::array<AlignedBytes, kBlocks> blocks;
  std::array<std::size_t, kBlocks> sizes{};
  // The members that end in each block, in order.
  std::array<std::array<MemberEnd, kMemberEnds>, kBlocks> member_ends{};
  std::array<std::size_t, kBlocks> member_end_counts{};

  std::mutex mutex;  // guards the four fields below
  std::condition_variable changed;
  long long filled = 0;  // blocks the thread has filled
  long long taken = 0;   // blocks the reading has taken wholly
  bool stopping = false;
  std::optional<AheadStatus> ending;  // how the file ends, after the filled blocks

  // The reading's only:
  long long reading = 0;     // the block the reading takes bytes from
  std::size_t read_at = 0;   // and the next byte in it
  std::size_t next_member_end = 0;  // and the next of its member ends
  std::uint32_t member_crc = 0;    // the CRC-32 of the bytes taken of the member they are in
  std::uint32_t member_bytes = 0;  // and their number, modulo 2^32
  std::optional<AheadStatus> refused;  // a member's check values did not match its bytes
  std::thread thread;        // last: started when everything above is in place

  GzipAhead(GzipStream& lent, int own_fd, long long size, long long read, long long from)
      : stream(lent), fd(own_fd), file_size(size), bytes_read(read), offset(from) {
    for (auto& block : blocks) block = aligned_bytes(kBlockBytes);
  }
};

namespace {

// One read of the file into the stream's room, as the reading in turn reads: nothing once
// file_size bytes are read, a signal's interruption retried. -1 when the read fails.
long long read_input(GzipAhead& ahead, std::span<char> room) {
  if (ahead.file_size > 0 && ahead.bytes_read >= ahead.file_size) return 0;
  for (;;) {
    const ssize_t got = ::pread(ahead.fd, room.data(), room.size(), ahead.offset);
    if (got >= 0) {
      ahead.offset += got;
      ahead.bytes_read += got;
      return got;
    }
    if (errno != EINTR) return -1;
  }
}

// Inflates into the block `slot` until it is full, kMemberEnds members have ended in it, or the
// file ends; sets `ending` when it ends.
std::size_t fill_block(GzipAhead& ahead, std::size_t slot, std::optional<AheadStatus>& ending) {
  char* const block = ahead.blocks[slot].get();
  std::size_t& ends = ahead.member_end_counts[slot];
  ends = 0;
  std::size_t size = 0;
  while (size < kBlockBytes && !ending && ends < kMemberEnds) {
    std::size_t produced = 0;
    const GzipStatus status =
        gzip_inflate(ahead.stream, std::span(block + size, kBlockBytes - size), &produced);
    size += produced;
    switch (status) {
      case GzipStatus::output:
        break;
      case GzipStatus::needs_input: {
        const long long got = read_input(ahead, gzip_input_room(ahead.stream));
        if (got < 0) {
          ending = AheadStatus::read_failed;
        } else {
          gzip_input_added(ahead.stream, static_cast<std::size_t>(got));
        }
        break;
      }
      case GzipStatus::member_end:
        ahead.member_ends[slot][ends++] = {size, gzip_trailer(ahead.stream)};
        break;
      case GzipStatus::end: ending = AheadStatus::end; break;
      case GzipStatus::damaged: ending = AheadStatus::damaged; break;
      case GzipStatus::cut_off: ending = AheadStatus::cut_off; break;
    }
  }
  return size;
}

void inflate_ahead(GzipAhead& ahead) {
  std::optional<AheadStatus> ending;
  for (long long block = 0; !ending; ++block) {
    {
      std::unique_lock lock(ahead.mutex);
      ahead.changed.wait(lock, [&] { return ahead.stopping || block - ahead.taken < kBlocks; });
      if (ahead.stopping) return;
    }
    const auto slot = static_cast<std::size_t>(block % kBlocks);
    try {
      ahead.sizes[slot] = fill_block(ahead, slot, ending);
    } catch (const std::bad_alloc&) {  // zlib found no memory for its window
      ahead.sizes[slot] = 0;
      ahead.member_end_counts[slot] = 0;
      ending = AheadStatus::out_of_memory;
    }
    {
      const std::lock_guard lock(ahead.mutex);
      ahead.filled = block + 1;
      ahead.ending = ending;
    }
    ahead.changed.notify_all();
  }
}

}  // namespace

void GzipAheadDeleter::operator()(GzipAhead* ahead) const {
  {
    const std::lock_guard lock(ahead->mutex);
    ahead->stopping = true;
  }
  ahead->changed.notify_all();
  if (ahead->thread.joinable()) ahead->thread.join();
  ::close(ahead->fd);
  delete ahead;
}

GzipAheadPtr start_gzip_ahead(GzipStream& stream, int fd, long long file_size,
                              long long bytes_read, long long least_bytes) {
  if (file_size < least_bytes || one_cpu()) return nullptr;
  const off_t from = ::lseek(fd, 0, SEEK_CUR);
  if (from < 0) return nullptr;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  GzipAheadPtr ahead;
  try {
    ahead.reset(new GzipAhead(stream, own, file_size, bytes_read, from));
  } catch (const std::bad_alloc&) {
    ::close(own);
    return nullptr;
  }
  try {
    const SignalsBlocked blocked;  // the run's signals stay with the thread that handles them
    set_gzip_check(stream, GzipCheck::outside);  // tested by the reading, as it takes them
    ahead->thread = std::thread(inflate_ahead, std::ref(*ahead));
  } catch (const std::system_error&) {
    set_gzip_check(stream, GzipCheck::inside);
    return nullptr;  // no thread: the deleter has none to wait for
  }
  return ahead;
}

namespace {

// The reading has taken the last byte of a member: whether its check values match the bytes.
std::optional<AheadStatus> refusal(GzipAhead& ahead, const GzipTrailer& trailer) {
  const MemberCheck check = check_gzip_member(trailer, ahead.member_crc, ahead.member_bytes);
  ahead.member_crc = 0;
  ahead.member_bytes = 0;
  switch (check) {
    case MemberCheck::whole: return std::nullopt;
    case MemberCheck::damaged: return AheadStatus::damaged;
    case MemberCheck::cut_off: return AheadStatus::cut_off;
  }
  return AheadStatus::damaged;
}

// Takes the next bytes of the block in `slot` into `to`, as many as there are room for, and
// tests each member that ends among them after its last byte. Returns how many were taken: 0
// once the block is taken wholly, or when a member taken has been refused.
std::size_t take_from_block(GzipAhead& ahead, std::size_t slot, std::span<char> to) {
  const char* const block = ahead.blocks[slot].get();
  std::size_t given = 0;
  for (;;) {
    const MemberEnd* member_end = ahead.next_member_end < ahead.member_end_counts[slot]
                                      ? &ahead.member_ends[slot][ahead.next_member_end]
                                      : nullptr;
    if (member_end != nullptr && member_end->at == ahead.read_at) {
      ++ahead.next_member_end;  // the member's bytes are all taken: test them
      ahead.refused = refusal(ahead, member_end->trailer);
      if (ahead.refused) return given;
      continue;
    }
    const std::size_t end = member_end != nullptr ? member_end->at : ahead.sizes[slot];
    const std::size_t size = std::min(end - ahead.read_at, to.size() - given);
    if (size == 0) return given;
    char* const into = to.data() + given;
    std::memcpy(into, block + ahead.read_at, size);
    ahead.member_crc = static_cast<std::uint32_t>(
        crc32_z(ahead.member_crc, reinterpret_cast<const Bytef*>(into), size));
    ahead.member_bytes += static_cast<std::uint32_t>(size);
    ahead.read_at += size;
    given += size;
  }
}

}  // namespace

AheadStatus take_inflated(GzipAhead& ahead, std::span<char> to, std::size_t* produced) {
  *produced = 0;
  if (ahead.refused) return *ahead.refused;
  std::unique_lock lock(ahead.mutex);
  for (;;) {
    ahead.changed.wait(lock, [&] { return ahead.reading < ahead.filled || ahead.ending; });
    if (ahead.reading >= ahead.filled) return *ahead.ending;
    lock.unlock();  // the block is the reading's until it is handed back
    *produced = take_from_block(ahead, static_cast<std::size_t>(ahead.reading % kBlocks), to);
    if (*produced > 0) return AheadStatus::output;
    if (ahead.refused) return *ahead.refused;
    lock.lock();  // the block is taken wholly: hand it back
    ++ahead.reading;
    ahead.read_at = 0;
    ahead.next_member_end = 0;
    ahead.taken = ahead.reading;
    ahead.changed.notify_all();
  }
}

}  // namespace saotables
