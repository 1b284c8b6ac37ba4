// The progress line: its words, drawn in place at a (pseudo-)terminal at most ten times a
// second and never inside a notice's line, a line a second elsewhere when asked for, and
// nothing in the first second, when quiet or off a terminal unasked.
#include "report/progress_display.hpp"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/console.hpp"

namespace saotables {
namespace {

using std::chrono::milliseconds;

TEST(ProgressDisplay, TheLineTellsWhatIsDoneAndWhatIsLeft) {
  struct Case {
    ProgressCounts counts;
    double seconds;
    std::string text;
  };
  const std::vector<Case> cases{
      {{1234, 105120, 25'000'000, 100'000'000, 2}, 5.0,
       "1,234 of 105,120 files, 25.0 of 100.0 MB, 2 months written, 5.0 MB/s, 15 s left"},
      // No total known (standard input): no time left.
      {{1, 0, 3'500'000, 0, 0}, 2.0, "1 file, 3.5 MB, 0 months written, 1.8 MB/s"},
      // The files' total alone gives the time left.
      {{30, 120, 1'000'000, 0, 1}, 90.0,
       "30 of 120 files, 1.0 MB, 1 month written, 0.0 MB/s, 4 min 30 s left"},
      {{1, 1, 0, 8'000'000'000, 0}, 10.0,
       "1 of 1 file, 0.0 of 8000.0 MB, 0 months written, 0.0 MB/s"},
      {{5, 100, 10, 2000, 0}, 37.0,
       "5 of 100 files, 0.0 of 0.0 MB, 0 months written, 0.0 MB/s, 2 h 2 min left"},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_text(c.counts, c.seconds), c.text);
}

// Everything the other end of the pseudo-terminal (or pipe) has got so far.
std::string drain(int fd) {
  std::string got;
  char block[4096];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) {
    got.append(block, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(ProgressDisplay, AtATerminalInPlaceAndApartFromTheNotices) {
  int master = -1;
  int slave = -1;
  struct termios raw {};
  ::cfmakeraw(&raw);  // the bytes as written: no line-end translation
  if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
    GTEST_SKIP() << "no pseudo-terminal on this machine";
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  Console notices{slave, "stderr"};
  const ProgressClock::time_point t0{};
  ProgressDisplay display = start_progress(notices, false, false, t0);
  const ProgressCounts counts{3, 10, 300, 1000, 0};

  show_progress(display, counts, t0 + milliseconds(900));  // the first second: nothing
  EXPECT_EQ(drain(master), "");
  show_progress(display, counts, t0 + milliseconds(1000));
  const std::string line = "\r\x1b[K" + progress_text(counts, 1.0);
  EXPECT_EQ(drain(master), line);
  show_progress(display, counts, t0 + milliseconds(1099));  // not yet again
  EXPECT_EQ(drain(master), "");

  // A notice erases the line first; the next line comes after the notice's line end.
  write_console_record(notices, "   Warning md(3)=)1441");
  EXPECT_EQ(drain(master), "\r\x1b[K  Warning md(3)=)1441");  // the first blank: carriage control
  show_progress(display, counts, t0 + milliseconds(1100));
  EXPECT_EQ(drain(master), "\r\n" + ("\r\x1b[K" + progress_text(counts, 1.1)));
  end_progress(display);
  EXPECT_EQ(drain(master), "\r\x1b[K");
  end_progress(display);  // erased once
  console_end_run(notices);
  EXPECT_EQ(drain(master), "");

  // -q and a silent console show nothing, even when asked for.
  EXPECT_EQ(start_progress(notices, true, true, t0).console, nullptr);
  notices.silent = true;
  EXPECT_EQ(start_progress(notices, true, false, t0).console, nullptr);
  ::close(slave);
  ::close(master);
}

TEST(ProgressDisplay, OffATerminalALineASecondWhenAskedFor) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  Console notices{ends[1], "stderr"};
  const ProgressClock::time_point t0{};
  ProgressDisplay unasked = start_progress(notices, false, false, t0);
  show_progress(unasked, {}, t0 + milliseconds(5000));
  EXPECT_EQ(drain(ends[0]), "");

  // Notices held a block at a time are written out before the line, which starts a line.
  std::vector<char> room(64);
  hold_console_writes(notices, room);
  ProgressDisplay display = start_progress(notices, true, false, t0);
  write_console_record(notices, "   Data for mixed months");
  show_progress(display, {1, 0, 0, 0, 0}, t0 + milliseconds(1000));
  show_progress(display, {2, 0, 0, 0, 0}, t0 + milliseconds(1500));
  write_console_record(notices, "   Warning md(1)=)1441");
  show_progress(display, {3, 0, 0, 0, 0}, t0 + milliseconds(2000));
  end_progress(display);
  end_console_holding(notices);
  console_end_run(notices);
  EXPECT_EQ(drain(ends[0]), "  Data for mixed months\r\n" +
                                progress_text({1, 0, 0, 0, 0}, 1.0) + "\n" +
                                "  Warning md(1)=)1441\r\n" +
                                progress_text({3, 0, 0, 0, 0}, 2.0) + "\n");
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace saotables
