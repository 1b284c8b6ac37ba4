#include "report/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/checked_write.hpp"
#include "core/run_error.hpp"

namespace saotables {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct DeviceName {
  std::string_view name;
  OutputDevice device;
};

// PRN, COM1, LPT1 and AUX name no device here: such names are ordinary files.
constexpr std::array<DeviceName, 5> kDeviceNames{{
    {"CON", OutputDevice::console},
    {"USER", OutputDevice::console},
    {"LINE", OutputDevice::console},
    {"ERR", OutputDevice::error_console},
    {"NUL", OutputDevice::null},
}};

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void fail(const OutputFile& file, int number) {
  throw make_error(number, "WRITE", file.name, file.name);
}

// A refused ftruncate: EINVAL (and EBADF elsewhere) when the file is open only for reading.
int truncate_error_number(int error_number) {
  if (error_number == EINVAL || error_number == EBADF || error_number == ETXTBSY) {
    return kErrorReadOnly;
  }
  return write_error_number(error_number);
}

// The old content of a regular file goes when the first record is written; the records then
// follow from its start. Devices and pipes are written as they are.
void discard_old_content(OutputFile& file) {
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) fail(file, write_error_number(errno));
  if (S_ISREG(status.st_mode)) {
    while (::ftruncate(file.fd, 0) != 0) {
      if (errno != EINTR) fail(file, truncate_error_number(errno));
    }
    if (::lseek(file.fd, 0, SEEK_SET) < 0) fail(file, write_error_number(errno));
  }
  file.old_content_discarded = true;
}

}  // namespace

OutputDevice device_of_name(std::string_view name) {
  const std::size_t point = name.rfind('.');
  const std::string_view stem = point == std::string_view::npos ? name : name.substr(0, point);
  for (const DeviceName& device : kDeviceNames) {
    if (stem.size() == device.name.size() &&
        std::equal(stem.begin(), stem.end(), device.name.begin(),
                   [](char a, char b) { return capital(a) == b; })) {
      return device.device;
    }
  }
  return OutputDevice::file;
}

OutputFile make_output_file(int fd, std::string name, OutputDevice device, Console* console) {
  if (device == OutputDevice::console && console == nullptr) {
    throw std::logic_error("the console device needs the run's console");
  }
  OutputFile file;
  file.device = device;
  file.name = std::move(name);
  file.console = console;
  file.error_console.name = file.name;
  if (device == OutputDevice::file) {
    file.fd = fd;
    file.buffer = std::make_unique_for_overwrite<char[]>(kOutputBuffer);
    file.capacity = kOutputBuffer;
  }
  return file;
}

OutputFile make_replacing_output_file(ReplacementFile replacement, std::string name) {
  OutputFile file = make_output_file(replacement.fd, std::move(name), OutputDevice::file, nullptr);
  file.replacement = std::move(replacement);
  file.old_content_discarded = true;  // the new file starts empty
  return file;
}

void write_file_record(OutputFile& file, std::string_view record) {
  switch (file.device) {
    case OutputDevice::null:
      return;
    case OutputDevice::console:
      return write_console_record(*file.console, record);
    case OutputDevice::error_console:
      return write_console_record(file.error_console, record);
    case OutputDevice::file:
      break;
  }
  if (!file.old_content_discarded) discard_old_content(file);
  const std::size_t size = record.size() + kLineEnd.size();
  if (size > file.capacity - file.used) flush_output_file(file);
  if (size > file.capacity) {
    write_all_bytes(file.fd, record, file.name);
    write_all_bytes(file.fd, kLineEnd, file.name);
    return;
  }
  char* end = std::copy(record.begin(), record.end(), file.buffer.get() + file.used);
  std::copy(kLineEnd.begin(), kLineEnd.end(), end);
  file.used += size;
}

void flush_output_file(OutputFile& file) {
  switch (file.device) {
    case OutputDevice::file: {
      // Taken out of the buffer before the write: a failed write is not tried again.
      const std::string_view bytes(file.buffer.get(), file.used);
      file.used = 0;
      write_all_bytes(file.fd, bytes, file.name);
      return;
    }
    case OutputDevice::error_console:
      return console_end_run(file.error_console);
    case OutputDevice::console:
    case OutputDevice::null:
      return;
  }
}

void commit_output_file(OutputFile& file, std::span<ReplacementFile* const> together) {
  try {
    flush_output_file(file);
    if (file.device == OutputDevice::file && !file.replacement && file.old_content_discarded) {
      // A regular file written in place: its bytes reach the disk, or the run says why not (a
      // write the system took but could not keep shows here, never as a success).
      struct stat status {};
      if (::fstat(file.fd, &status) == 0 && S_ISREG(status.st_mode)) {
        while (::fsync(file.fd) != 0) {
          if (errno != EINTR) fail(file, write_error_number(errno));
        }
      }
    }
  } catch (...) {
    for (ReplacementFile* other : together) abandon_replacement(*other);
    throw;
  }
  std::vector<ReplacementFile*> files;
  if (file.replacement) {
    file.fd = -1;
    files.push_back(&*file.replacement);
  }
  files.insert(files.end(), together.begin(), together.end());
  commit_replacements(files);
}

void abandon_output_file(OutputFile& file) {
  if (file.replacement) {
    file.fd = -1;
    file.used = 0;
    abandon_replacement(*file.replacement);
    return;
  }
  flush_output_file(file);
}

}  // namespace saotables
