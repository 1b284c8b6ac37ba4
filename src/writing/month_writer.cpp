/*
 * A single worker thread takes months from one slot, pending_, which mutex_ guards together with
 * the flags and the stored failure. The mutex is released during the writing itself, and changed_
 * wakes both sides. Without a thread, hand_over writes at once and finish has nothing to wait for.
 */
#include "writing/month_writer.hpp"

#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "core/worker_threads.hpp"

namespace saotables {

MonthWriter::MonthWriter(Write write) : write_(std::move(write)) {
  std::vector<std::thread> threads;
  if (start_threads(threads, 1, [this](std::size_t) { return [this] { run(); }; }) == 1) {
    thread_ = std::move(threads.front());
  }
}

MonthWriter::~MonthWriter() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void MonthWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_.has_value() || stopping_; });
    // A pending month is written even once stopping_ is set, so the destructor drops none.
    if (!pending_) return;
    const MonthInHand month = std::move(*pending_);
    pending_.reset();
    // Set under the same lock that emptied pending_, so no waiter takes the writer for free while
    // it works.
    busy_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      write_(month);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    if (failure && !failure_) failure_ = failure;
    changed_.notify_all();
  }
}

void MonthWriter::wait_until_free(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !pending_ && !busy_; });
  // Taking the failure clears it, so it is thrown once; hand_over then leaves its own month
  // unqueued.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void MonthWriter::hand_over(MonthInHand month) {
  if (!thread_.joinable()) {
    write_(month);
    return;
  }
  std::unique_lock lock(mutex_);
  wait_until_free(lock);
  pending_ = std::move(month);
  changed_.notify_all();
}

void MonthWriter::finish() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  wait_until_free(lock);
}

}  // namespace saotables
