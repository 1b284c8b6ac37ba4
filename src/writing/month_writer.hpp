// The months of a run over an archive written on a thread of their own while the reading goes
// on: a month is handed over with a copy of its store, and the reading waits only while the
// month before is still being written. A failure of the writing is thrown to the reading at
// the next hand-over, or at the end.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/month_in_hand.hpp"

namespace saotables {

class MonthWriter {
 public:
  using Write = std::function<void(const MonthInHand&)>;
  // Starts the thread (every signal blocked in it); where none can be started, each month is
  // written in hand_over.
  explicit MonthWriter(Write write);
  // Waits for the month being written, then stops the thread.
  ~MonthWriter();
  MonthWriter(const MonthWriter&) = delete;
  MonthWriter& operator=(const MonthWriter&) = delete;

  // Waits until the month before is written; throws its failure, else hands this one over.
  void hand_over(MonthInHand month);
  // Waits until every month handed over is written; throws the failure of one.
  void finish();

 private:
  void run();
  void wait_until_free(std::unique_lock<std::mutex>& lock);

  Write write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<MonthInHand> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace saotables
