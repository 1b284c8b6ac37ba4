/*
 * Draws a progress line at a limited rate. start_progress settles once whether and how to draw and
 * keeps that in the display; show_progress then returns at once until the next due time, builds
 * the text and writes it in place or as a line. The console's progress_shown flag ties drawing to
 * erasing: it is set after a line is drawn in place, and end_progress does nothing while it is
 * clear. The caller passes in the time, so no clock is read here.
 */
#include "report/progress_display.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "core/checked_write.hpp"

namespace saotables {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kQuietStart{1000};       // nothing in the run's first second
constexpr milliseconds kTerminalInterval{100};  // at most ten lines a second in place
constexpr milliseconds kLineInterval{1000};     // one line a second elsewhere

// 105120 as "105,120".
std::string grouped(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Commas go in from the right, so the places still to come are not shifted: 1234567 gets one at
  // 4, then one at 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

std::string duration(double seconds) {
  // Rounding comes before the split into units, so 59.6 reads "1 min 0 s" and not "60 s".
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  const long minutes = whole / 60;
  if (minutes < 60) return std::to_string(minutes) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

int terminal_width(int fd) {
  struct winsize size {};
  // A failed query or a width of 10 or less falls back to 80, which also keeps width - 1 in
  // show_progress positive.
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
  return 80;
}

}  // namespace

std::string progress_text(const ProgressCounts& counts, double seconds) {
  std::string text = grouped(counts.files_read);
  if (counts.files_total > 0) text += " of " + grouped(counts.files_total);
  const std::uint64_t files = counts.files_total > 0 ? counts.files_total : counts.files_read;
  text += files == 1 ? " file, " : " files, ";
  text += megabytes(counts.bytes_read);
  if (counts.bytes_total > 0) text += " of " + megabytes(counts.bytes_total);
  text += " MB, " + std::to_string(counts.months_written) +
          (counts.months_written == 1 ? " month written" : " months written");
  if (seconds <= 0) return text;
  const double rate = static_cast<double>(counts.bytes_read) / seconds;
  text += ", " + megabytes(static_cast<std::uint64_t>(rate)) + " MB/s";
  // The time left, from the bytes where their total is known, else from the files.
  double part = 0;
  if (counts.bytes_total > 0) {
    part = static_cast<double>(counts.bytes_read) / static_cast<double>(counts.bytes_total);
  } else if (counts.files_total > 0) {
    part = static_cast<double>(counts.files_read) / static_cast<double>(counts.files_total);
  }
  // The pace so far is assumed to hold: a quarter done in 30 s leaves 30 * 0.75 / 0.25 = 90 s. A
  // part of 0 would divide by zero, and one above 1 would give a negative time.
  if (part > 0 && part <= 1) text += ", " + duration(seconds * (1 - part) / part) + " left";
  return text;
}

ProgressDisplay start_progress(Console& console, bool wanted, bool quiet,
                               ProgressClock::time_point now) {
  ProgressDisplay display;
  // A display without a console is the switched-off state, which the other two functions test
  // first.
  if (quiet || console.silent) return display;
  display.terminal = ::isatty(console.fd) == 1;
  if (!display.terminal && !wanted) return display;
  display.console = &console;
  if (display.terminal) display.width = terminal_width(console.fd);
  display.start = now;
  display.next = now + kQuietStart;
  return display;
}

void show_progress(ProgressDisplay& display, const ProgressCounts& counts,
                   ProgressClock::time_point now) {
  if (display.console == nullptr || now < display.next) return;
  Console& console = *display.console;
  const double seconds = std::chrono::duration<double>(now - display.start).count();
  std::string text = progress_text(counts, seconds);
  // Notices held or owing their line end are written out first: the line stands apart.
  console_end_run(console);
  if (display.terminal) {
    // The text stops one column short of the width, as a terminal may wrap once its last column is
    // filled.
    if (text.size() >= static_cast<std::size_t>(display.width)) text.resize(display.width - 1);
    write_all_bytes(console.fd, std::string(kEraseProgressLine) + text, console.name);
    console.progress_shown = true;
    // Counted from now and not from the missed due time, so a late call is not followed by a burst
    // of lines.
    display.next = now + kTerminalInterval;
  } else {
    write_all_bytes(console.fd, text + "\n", console.name);
    display.next = now + kLineInterval;
  }
}

void end_progress(ProgressDisplay& display) {
  if (display.console == nullptr || !display.console->progress_shown) return;
  display.console->progress_shown = false;
  write_all_bytes(display.console->fd, kEraseProgressLine, display.console->name);
}

}  // namespace saotables
