// The manual page doc/saotables.1: it renders without a warning, it names the options --help
// names (and the README shows them as --help does), and `cmake --install` puts it beside the
// program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "support/run_command.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::run_command;
using testing::shell_word;
using testing::WorkDir;

const std::filesystem::path kManual =
    std::filesystem::path(SAOTABLES_SOURCE_DIR) / "doc" / "saotables.1";

std::vector<std::string> words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> found;
  for (std::string word; stream >> word;) found.push_back(word);
  return found;
}

// "  -o, --output FILE     the tables ..." gives "-o, --output FILE": the option lines of --help,
// the INPUT line left out (the manual gives the inputs a section of their own).
std::vector<std::string> help_options(const std::string& help) {
  std::vector<std::string> labels;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -") && !line.starts_with("      -")) continue;
    const std::size_t end = line.find("  ", line.find_first_not_of(' '));
    const std::string label = line.substr(0, end);
    labels.push_back(label.substr(label.find_first_not_of(' ')));
  }
  return labels;
}

// ".It Fl o , Fl \-output Ar FILE" gives "-o, --output FILE": the entries of the OPTIONS section.
std::vector<std::string> manual_options(const std::string& manual) {
  std::vector<std::string> labels;
  std::istringstream lines(manual);
  bool in_options = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".Sh ")) in_options = line == ".Sh OPTIONS";
    if (!in_options || !line.starts_with(".It Fl ")) continue;
    std::string label;
    const std::vector<std::string> parts = words(line.substr(4));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i] == ",") {
        label += ",";
      } else if (i + 1 < parts.size() && (parts[i] == "Fl" || parts[i] == "Ar")) {
        std::string word = parts[++i];
        for (std::size_t at; (at = word.find("\\-")) != std::string::npos;)
          word.replace(at, 2, "-");
        if (!label.empty()) label += " ";
        label += parts[i - 1] == "Fl" ? "-" + word : word;
      }
    }
    labels.push_back(label);
  }
  return labels;
}

TEST(Manual, RendersWithoutAWarning) {
  ASSERT_TRUE(std::filesystem::exists(kManual));
  const testing::CommandRun lint =
      run_command("mandoc -T lint -W warning " + shell_word(kManual.string()));
  EXPECT_NE(lint.status, 127) << "mandoc is not installed (tools/ensure-packages.sh installs it)";
  EXPECT_EQ(lint.status, 0) << lint.output;
  EXPECT_EQ(lint.output, "");
}

TEST(Manual, NamesTheOptionsThatHelpNames) {
  WorkDir dir;
  const testing::ProgramRun help = testing::run_piped(dir.str(), "", {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::vector<std::string> from_help = help_options(help.output);
  ASSERT_GE(from_help.size(), 9U) << help.output;
  EXPECT_EQ(from_help.front(), "-o, --output FILE");
  EXPECT_EQ(manual_options(WorkDir::read_file(kManual)), from_help);
}

// The option lines of --help: from the line "Options:" to the next empty line.
std::string help_option_lines(const std::string& help) {
  const std::size_t start = help.find("Options:\n");
  if (start == std::string::npos) return "";
  const std::size_t end = help.find("\n\n", start);
  return help.substr(start + 9, end == std::string::npos ? end : end + 1 - start - 9);
}

TEST(Manual, TheReadmeShowsTheOptionsAsHelpShowsThem) {
  WorkDir dir;
  const testing::ProgramRun help = testing::run_piped(dir.str(), "", {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string readme =
      WorkDir::read_file(std::filesystem::path(SAOTABLES_SOURCE_DIR) / "README.md");
  const std::size_t section = readme.find("\n### With options\n");
  ASSERT_NE(section, std::string::npos) << "no section With options in the README";
  // The block: the synopsis line, then the option lines.
  const std::size_t start = readme.find("```\n", section);
  const std::size_t options = readme.find('\n', start + 4);
  const std::size_t end = readme.find("\n```", start + 4);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(readme.substr(start + 4, options - start - 4), "saotables [OPTIONS] [INPUT ...]");
  EXPECT_EQ(readme.substr(options + 1, end - options), help_option_lines(help.output));
}

TEST(Install, PutsTheProgramAndItsManualUnderThePrefix) {
  WorkDir prefix;
  const testing::CommandRun install =
      run_command(shell_word(SAOTABLES_CMAKE) + " --install " + shell_word(SAOTABLES_BUILD_DIR) +
                  " --prefix " + shell_word(prefix.str()));
  ASSERT_EQ(install.status, 0) << install.output;
  const std::filesystem::path program = prefix.path / "bin" / "saotables";
  const std::filesystem::path manual = prefix.path / "share" / "man" / "man1" / "saotables.1";
  ASSERT_TRUE(std::filesystem::exists(program)) << install.output;
  ASSERT_TRUE(std::filesystem::exists(manual)) << install.output;
  EXPECT_EQ(WorkDir::read_file(manual), WorkDir::read_file(kManual));
  const testing::CommandRun version = run_command(shell_word(program.string()) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("saotables ") + SAOTABLES_VERSION + "\n");
}

}  // namespace
}  // namespace saotables
