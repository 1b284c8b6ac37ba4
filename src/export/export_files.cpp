/*
 * Runs the writers of a list of export files, on one thread or several. A file's bytes go to a
 * replacement, which comes back set aside and not yet committed. Workers take indexes from a
 * shared counter and keep results by index; the caller's vector is filled once the threads have
 * ended.
 */
#include "export/export_files.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "core/worker_threads.hpp"
#include "export/export_folder.hpp"

namespace saotables {

ReplacementFile write_export_file(const std::string& folder, std::string_view name,
                                  const std::function<void(const WritePart&)>& write_parts) {
  ReplacementFile file = begin_replacement(export_path(folder, name));
  write_parts([&file](std::string_view part) { write_replacement(file, part); });
  set_aside_replacement(file);
  return file;
}

void write_svg_file(const WritePart& write, const std::function<void(XmlWriter&)>& plot) {
  std::string part;
  XmlWriter svg(part, write);
  svg.markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  plot(svg);
  svg.markup("\n");
  // Hands over the last part, which has not filled.
  svg.flush();
}

void write_files_at_once(std::size_t count, std::size_t at_once,
                         const std::function<ReplacementFile(std::size_t)>& write_file,
                         std::vector<ReplacementFile>& files) {
  // One slot per file, sized beforehand: an index is taken once, so threads store results without
  // a lock.
  std::vector<std::optional<ReplacementFile>> written(count);
  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto write_in_turn = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        written[i].emplace(write_file(i));
      } catch (...) {
        failures[i] = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  // The calling thread writes too: at_once 4 with count 3 starts 2 helpers, count 0 none.
  const std::size_t helpers = std::min(at_once, count) > 1 ? std::min(at_once, count) - 1 : 0;
  start_threads(threads, helpers, [&](std::size_t) { return write_in_turn; });
  write_in_turn();
  for (std::thread& thread : threads) thread.join();
  for (std::optional<ReplacementFile>& file : written) {
    if (file) files.push_back(std::move(*file));
  }
  // After the files are handed over, so that the caller's vector owns them when the error leaves.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

std::size_t export_files_at_once(long soundings) {
  constexpr long kSmallMonth = 2000;  // a week of soundings at five minutes
  constexpr std::size_t kMostAtOnce = 4;
  if (soundings < kSmallMonth) return 1;
  return std::clamp<std::size_t>(static_cast<std::size_t>(cpus_to_run_on()), 1, kMostAtOnce);
}

}  // namespace saotables
