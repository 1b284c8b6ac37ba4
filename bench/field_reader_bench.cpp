// Speed of the field reader over SAO-like lines: integer lines (40I3) and real lines (15F8.3,
// 16F7.3), about 100 MB, read from memory and from a file. Prints MB/s and fields/s.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "input/input_source.hpp"
#include "sao/formatted_read.hpp"
#include "sao/input_format.hpp"

namespace {

using saotables::InputFormat;
using saotables::InputSource;
using saotables::read_formatted;
using saotables::ReadResult;

// One block of lines as an SAO record has them: what each read step reads.
struct Step {
  const InputFormat* format;
  bool reals;
  int count;
};

struct Sample {
  std::string text;
  std::vector<Step> steps;  // for one record
  long records = 0;
  long fields = 0;
};

std::string integer_line(std::mt19937& random) {
  std::string line;
  std::uniform_int_distribution<int> value(0, 999);
  for (int i = 0; i < 40; ++i) {
    char field[16];
    const int v = value(random);
    std::snprintf(field, sizeof field, "%3d", v < 300 ? v / 10 : v);
    line += field;
  }
  return line + "\r\n";
}

std::string real_line(std::mt19937& random, int count, int width) {
  std::string line;
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> value(0.0, 999.0);
  for (int i = 0; i < count; ++i) {
    char field[16];
    // F8.3 lines mark missing values with 9999.000; F7.3 values stay within 7 columns
    const double v = kind(random) == 0 && width == 8 ? 9999.0 : value(random);
    std::snprintf(field, sizeof field, "%*.3f", width, v);
    line += field;
  }
  return line + "\r\n";
}

Sample make_sample(std::size_t target_bytes, const InputFormat& i3, const InputFormat& f83,
                   const InputFormat& f73) {
  Sample sample;
  // index (2 x 40I3), constants (16F7.3), characteristics (2 x 15F8.3), a trace of heights and
  // amplitudes (4 x 40I3), frequencies (3 x 15F8.3), more constants (2 x 16F7.3)
  sample.steps = {{&i3, false, 80}, {&f73, true, 16}, {&f83, true, 30},
                  {&i3, false, 160}, {&f83, true, 45}, {&f73, true, 32}};
  std::mt19937 random(7);
  sample.text.reserve(target_bytes + 4096);
  while (sample.text.size() < target_bytes) {
    for (const Step& step : sample.steps) {
      const int lines = step.count / step.format->descriptors[0].repeat;
      for (int l = 0; l < lines; ++l) {
        if (!step.reals) {
          sample.text += integer_line(random);
        } else if (step.format == &f83) {
          sample.text += real_line(random, 15, 8);
        } else {
          sample.text += real_line(random, 16, 7);
        }
      }
      sample.fields += step.count;
    }
    ++sample.records;
  }
  return sample;
}

// Reads every record of the source; returns a checksum of the values so nothing is left out.
double read_all(InputSource& source, const Sample& sample) {
  std::vector<std::int16_t> integers(200);
  std::vector<float> reals(200);
  double sum = 0;
  for (long record = 0; record < sample.records; ++record) {
    for (const Step& step : sample.steps) {
      const ReadResult result =
          step.reals ? read_formatted(source, *step.format, std::span(reals), step.count)
                     : read_formatted(source, *step.format, std::span(integers), step.count);
      if (result != ReadResult::complete) {
        std::fprintf(stderr, "unexpected end of the input\n");
        std::exit(1);
      }
      sum += step.reals ? reals[1] : integers[1];
    }
  }
  return sum;
}

template <typename MakeSource>
void measure(const char* what, const Sample& sample, MakeSource make_source) {
  double best = 1e30;
  double checksum = 0;
  for (int run = 0; run < 5; ++run) {
    InputSource source = make_source();
    const auto start = std::chrono::steady_clock::now();
    checksum = read_all(source, sample);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  const double megabytes = static_cast<double>(sample.text.size()) / 1e6;
  std::printf("%-8s %7.1f MB in %6.3f s: %7.1f MB/s, %6.1f million fields/s (checksum %.3f)\n",
              what, megabytes, best, megabytes / best,
              static_cast<double>(sample.fields) / best / 1e6, checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const InputFormat i3 = saotables::parse_input_format("40I3");
  const InputFormat f83 = saotables::parse_input_format("15F8.3");
  const InputFormat f73 = saotables::parse_input_format("16F7.3");
  const Sample sample = make_sample(megabytes * 1000000, i3, f83, f73);
  std::printf("field reader: %ld records, %ld fields, %zu bytes of 40I3, 15F8.3 and 16F7.3 lines\n",
              sample.records, sample.fields, sample.text.size());

  measure("memory", sample,
          [&] { return saotables::make_memory_source(sample.text, "BENCH.SAO"); });

  char path[] = "/tmp/saotables-bench-XXXXXX";
  const int out = ::mkstemp(path);
  if (out < 0 || ::write(out, sample.text.data(), sample.text.size()) !=
                     static_cast<ssize_t>(sample.text.size())) {
    std::fprintf(stderr, "cannot write the sample file\n");
    return 1;
  }
  ::close(out);
  int fd = -1;
  measure("file", sample, [&] {
    if (fd >= 0) ::close(fd);
    fd = ::open(path, O_RDONLY);
    return saotables::make_file_source(fd, path);
  });
  ::close(fd);
  ::unlink(path);
  return 0;
}
