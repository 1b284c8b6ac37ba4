#include "run/run_program.hpp"

#include <unistd.h>

#include <array>
#include <memory>
#include <exception>
#include <new>
#include <optional>
#include <string_view>

#include "report/table_page_writer.hpp"
#include "run/dialogue.hpp"
#include "core/month_store.hpp"
#include "core/removal_on_signal.hpp"
#include "run/open_files.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "run/sounding_loop.hpp"
#include "sao/input_source.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

namespace {

constexpr std::size_t kAnswerBuffer = 4096;

constexpr std::array<std::string_view, 3> kScalingMenu{
    "Scaling Type", "      - Enter 1 for Manual scaling ",
    "      - Enter 2 for Automatic scaling "};
constexpr std::array<std::string_view, 4> kEditingMenu{
    "Data Editing ", "      - Enter 1 for Edited ", "      - Enter 2 for Not-edited",
    "      - Enter 3 for Mixed"};

// What a run has open; closed when the run ends, however it ends.
struct RunFiles {
  int input_fd = -1;
  std::optional<OutputFile> output;
  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    if (output && !output->replacement && output->fd >= 0) ::close(output->fd);
    if (input_fd >= 0) ::close(input_fd);
  }
};

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void run(const std::vector<std::string>& arguments, InputSource& answers, Console& console,
         RunFiles& files) {
  auto store = std::make_unique<MonthStore>();
  initialise(*store);

  DialogueStreams dialogue{answers, console, arguments};
  RunOptions options;
  options.input_file_name = ask_text(dialogue, "Enter name of input file.", "A", 40);
  const std::string input_name = name_to_open(dialogue, options.input_file_name, 10);
  files.input_fd = open_input_file(input_name);

  options.output_file_name = ask_text(dialogue, "Enter name of output file.", "A", 40);
  const std::string output_name = name_to_open(dialogue, options.output_file_name, 3);
  files.output = open_output_file(output_name, console, files.input_fd);

  options.station_name = ask_text(dialogue, "Enter ionosonde station name, A30", "A30", 30);
  options.system_name = ask_text(dialogue, "Enter ionosonde system name, A30", "A30", 30);
  options.scaling_type = ask_menu(dialogue, kScalingMenu, 1, 2);
  options.editing_type = ask_menu(dialogue, kEditingMenu, 1, 3);

  InputSource input = make_file_source(files.input_fd, input_name, false);
  auto record = std::make_unique<SaoRecord>();
  run_sounding_loop(input, *record, *store, console);

  TablePageWriter(*files.output, *store, options, record->constants[3], record->constants[4]);
  commit_output_file(*files.output);
}

}  // namespace

int run_saotables(const std::vector<std::string>& arguments, const ProgramStreams& streams) {
  Console console;
  console.fd = streams.output;
  console.interactive = ::isatty(streams.input) == 1 && ::isatty(streams.output) == 1;
  InputSource answers = make_file_source(streams.input, "CON", true, kAnswerBuffer);
  RunFiles files;
  try {
    run(arguments, answers, console, files);
    console_end_run(console);
    return 0;
  } catch (const RunError& error) {
    try {
      console_end_run(console);
      if (files.output) abandon_output_file(*files.output);
    } catch (const RunError&) {
      // The run is ending with the first error's report; a second failure adds nothing.
    }
    write_all(streams.error, format_report(error));
  } catch (const std::bad_alloc&) {
    write_all(streams.error, "\r\nsaotables(memory) : run-time error: out of memory\r\n");
  } catch (const std::exception& fault) {
    // A fault of the program itself: reported, never a crash.
    write_all(streams.error, std::string("\r\nsaotables(internal) : run-time error: ") +
                                 fault.what() + "\r\n");
  }
  return 1;
}

int run_program(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  remove_files_on_signal();
  return run_saotables(arguments, ProgramStreams{});
}

}  // namespace saotables
