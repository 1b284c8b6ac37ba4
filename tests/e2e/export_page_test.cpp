// index.html of --export in a real browser: Debian's chromium, headless, reads the page from
// its file, and its DOM and a screenshot are checked. Skips, saying so, where chromium is
// missing (tools/ensure-packages.sh installs it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/png_image.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/run_command.hpp"
#include "support/sao_text.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::run_command;
using testing::shell_word;
using testing::WorkDir;

const std::filesystem::path& kExample = testing::kExampleMonth;

// chromium on the PATH, or where SAOTABLES_CHROMIUM names it; "" when there is none.
std::string find_chromium() {
  if (const char* named = std::getenv("SAOTABLES_CHROMIUM"); named != nullptr && *named != '\0') {
    return named;
  }
  for (const char* name : {"chromium", "chromium-browser"}) {
    const testing::CommandRun found = run_command(std::string("command -v ") + name);
    if (found.status == 0) return found.output.substr(0, found.output.find('\n'));
  }
  return "";
}

int count(const std::string& text, const std::regex& pattern) {
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                        std::sregex_iterator()));
}

struct ExportPageTest : ::testing::Test {
  WorkDir dir;
  std::string chromium = find_chromium();

  void SetUp() override {
    if (chromium.empty()) GTEST_SKIP() << "chromium is missing: the page is not tried in a browser";
    // A browser that cannot start on this machine at all (no display stack, a sandbox the
    // machine refuses) says nothing about the page.
    dir.write("probe.html", "<!DOCTYPE html><title>probe</title><p>probe</p>");
    const testing::CommandRun probe = browse(dir.path / "probe.html", "--dump-dom");
    if (probe.status != 0 || probe.output.find("<p>probe</p>") == std::string::npos) {
      GTEST_SKIP() << "chromium does not start here (status " << probe.status
                   << "): the page is not tried in a browser";
    }
  }

  // chromium headless on the page with the given action (--dump-dom, --screenshot=...); the
  // browser gets a fresh profile, and no sandbox only where it runs as root.
  testing::CommandRun browse(const std::filesystem::path& page, const std::string& action) {
    const std::filesystem::path profile = dir.path / ("profile-" + std::to_string(++runs));
    std::string command = "timeout 120 " + shell_word(chromium) +
                          " --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --hide-scrollbars"
                          " --user-data-dir=" + shell_word(profile.string());
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " " + action + " " + shell_word("file://" + page.string());
    // The DOM alone on standard output; the browser's chatter on standard error is dropped.
    return run_command(command + " 2>/dev/null");
  }

  std::filesystem::path export_month(const std::string& input, const std::string& folder) {
    const testing::ProgramRun run = testing::run_piped(
        dir.str(), "", {"-q", "--station", "Example <Station> & Co", "-o", "tables.txt",
                        "--export", folder, input});
    EXPECT_EQ(run.status, 0) << run.error;
    return dir.path / folder / "index.html";
  }

  int runs = 0;
};

TEST_F(ExportPageTest, TheBrowserShowsFourteenSectionsWithTheirPlots) {
  // One sounding on 1 March 2005 that carries no value: every plot and table without data.
  dir.write("no-values.sao", testing::index_lines({{1, 4}, {3, 11}}) +
                                 "  0.000 60.000 40.500 15.200\r\n" +
                                 testing::old_stamp_line(5, 60, 12, 0, 0));
  struct Case {
    std::string input;
    std::string title;
  };
  const Case cases[] = {
      {kExample.string(), "Ionospheric characteristics of Example &lt;Station&gt; &amp; Co, March 2005"},
      {"no-values.sao", "Ionospheric characteristics of Example &lt;Station&gt; &amp; Co, March 2005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::filesystem::path page = export_month(c.input, "month-" + std::to_string(runs));
    const testing::CommandRun dom = browse(page, "--dump-dom");
    ASSERT_EQ(dom.status, 0) << "chromium failed";
    EXPECT_EQ(count(dom.output, std::regex(R"(<section class="characteristic" id=")")), 14);
    EXPECT_EQ(count(dom.output, std::regex(R"(<svg [^>]*class="plot")")), 14);
    EXPECT_NE(dom.output.find("<title>" + c.title + "</title>"), std::string::npos) << c.title;
    // Every link within the page leads to an element that is there.
    std::set<std::string> ids;
    const std::regex id(R"( id="([^"]+)\")");
    for (auto it = std::sregex_iterator(dom.output.begin(), dom.output.end(), id); it != std::sregex_iterator(); ++it) {
      ids.insert((*it)[1]);
    }
    const std::regex link(R"(href="#([^"]+)\")");
    int links = 0;
    for (auto it = std::sregex_iterator(dom.output.begin(), dom.output.end(), link); it != std::sregex_iterator(); ++it) {
      ++links;
      EXPECT_EQ(ids.count((*it)[1]), 1U) << "a link to #" << (*it)[1] << " leads nowhere";
    }
    EXPECT_GE(links, 14 * 3);  // the overview's and each section's way up, back and on
  }
}

// The page stands alone: no script, nothing it would fetch.
TEST_F(ExportPageTest, ThePageNeedsNothingElse) {
  const std::string page = WorkDir::read_file(export_month(kExample.string(), "month"));
  for (const char* outside : {"<script", "src=", "url(", "@import", "https:"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // The one address is the SVG namespace's name, which nothing fetches.
  std::string rest = page;
  for (std::size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) rest.erase(at, 26);
  EXPECT_EQ(rest.find("http:"), std::string::npos);
}

TEST_F(ExportPageTest, TheScreenshotShowsThePage) {
  const std::filesystem::path page = export_month(kExample.string(), "month");
  const std::filesystem::path picture = dir.path / "page.png";
  const testing::CommandRun shot =
      browse(page, "--window-size=1280,1600 --screenshot=" + shell_word(picture.string()));
  ASSERT_EQ(shot.status, 0) << "chromium failed";
  const testing::PngImage image = testing::decode_png(WorkDir::read_file(picture));
  ASSERT_EQ(image.error, "");
  EXPECT_EQ(image.width, 1280U);
  EXPECT_EQ(image.height, 1600U);
  // Not blank: a good part of the picture is ink, in more than a handful of colours.
  std::size_t ink = 0;
  std::set<std::uint32_t> colours;
  for (std::uint32_t y = 0; y < image.height; y += 2) {
    for (std::uint32_t x = 0; x < image.width; x += 2) {
      const std::uint32_t colour = image.rgb(x, y);
      ink += colour != 0xFFFFFF ? 1 : 0;
      colours.insert(colour);
    }
  }
  const double share = static_cast<double>(ink) / (image.width / 2.0 * image.height / 2.0);
  EXPECT_GT(share, 0.05) << "the screenshot is nearly blank";
  EXPECT_GT(colours.size(), 20U);
}

// The archive's overview page (--each-month --export) in the browser: its months linked to
// their own pages, which are there, its fourteen plots with a cell per month and hour that
// has a median, and nothing it would fetch; and its screenshot is no blank page.
TEST_F(ExportPageTest, TheArchiveOverviewLinksItsMonthsAndShowsItsPlots) {
  const std::filesystem::path generator = testing::kProgramDir / "sao_generator";
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << "sao_generator is not built";
  for (const std::string month : {"11", "12"}) {
    const testing::CommandRun made =
        run_command(shell_word(generator.string()) + " --preset example --cadence 60 --year 2019 "
                    "--month " + month + " -o " + shell_word((dir.path / (month + ".sao")).string()));
    ASSERT_EQ(made.status, 0) << made.output;
  }
  // November read twice, and an HTML page among the inputs: the page counts the repeats and
  // names the input left out.
  std::filesystem::copy_file(dir.path / "11.sao", dir.path / "again.sao");
  dir.write("<b>&page.sao", "<!DOCTYPE html>\n<html><body>502 Bad Gateway</body></html>\n");
  const testing::ProgramRun run = testing::run_piped(
      dir.str(), "", {"-q", "-k", "--station", "Example <Station> & Co", "--each-month",
                      "--export", "overview", "11.sao", "12.sao", "again.sao", "<b>&page.sao"});
  ASSERT_EQ(run.status, 3) << run.error;
  const std::filesystem::path page = dir.path / "overview" / "index.html";
  const testing::CommandRun dom = browse(page, "--dump-dom");
  ASSERT_EQ(dom.status, 0) << "chromium failed";
  // The repeats of every month, as their month.json counts them: among them each of
  // November's soundings, one an hour, read again.
  long repeats = 0;
  for (const char* month : {"2019-11", "2019-12", "2020-01"}) {
    std::smatch found;
    const std::string json = dir.read(std::string("overview/") + month + "/month.json");
    ASSERT_TRUE(std::regex_search(json, found, std::regex(R"("repeated_time_stamps":(\d+))")));
    repeats += std::stol(found[1]);
  }
  EXPECT_GE(repeats, 720);
  EXPECT_NE(dom.output.find("<p class=\"meta repeats\">" + std::to_string(repeats) +
                            " soundings repeat a time stamp already read</p>"),
            std::string::npos);
  EXPECT_NE(dom.output.find("<a href=\"left-out.csv\">1 input left out in part or whole</a>:"),
            std::string::npos);
  EXPECT_NE(dom.output.find("<li><code>&lt;b&gt;&amp;page.sao</code> line 1: not an SAO or "
                            "SAO-XML file: it begins like HTML</li>"),
            std::string::npos);
  EXPECT_EQ(dir.read("overview/left-out.csv"),
            "file,line,column,error,report\n<b>&page.sao,1,,6540,not an SAO or SAO-XML file: "
            "it begins like HTML\n");
  EXPECT_EQ(count(dom.output, std::regex(R"(<section class="characteristic" id=")")), 14);
  EXPECT_EQ(count(dom.output, std::regex(R"(<svg [^>]*class="archive-plot")")), 14);
  // Three months: November, December, and January from 23:56 on 31 December.
  const std::regex month_link(R"(<a href="(\d{4}-\d{2})/index.html">)");
  std::vector<std::string> months;
  for (auto it = std::sregex_iterator(dom.output.begin(), dom.output.end(), month_link);
       it != std::sregex_iterator(); ++it) {
    months.push_back((*it)[1]);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "overview" / (*it)[1].str() / "index.html"));
  }
  EXPECT_EQ(months, (std::vector<std::string>{"2019-11", "2019-12", "2020-01"}));
  // foF2's cells of November: every hour has a median there.
  const std::size_t fof2 = dom.output.find("<section class=\"characteristic\" id=\"foF2\"");
  const std::size_t next = dom.output.find("<section", fof2 + 1);
  ASSERT_NE(fof2, std::string::npos);
  EXPECT_EQ(count(dom.output.substr(fof2, next - fof2),
                  std::regex(R"(<title>2019-11 \d\d UT: median \d+\.\d MHz \(\d+ values?\))")),
            24);
  const std::string bytes = WorkDir::read_file(page);
  for (const char* outside : {"<script", "src=", "url(", "@import", "https:"}) {
    EXPECT_EQ(bytes.find(outside), std::string::npos) << outside;
  }

  const std::filesystem::path picture = dir.path / "overview.png";
  const testing::CommandRun shot =
      browse(page, "--window-size=1280,1600 --screenshot=" + shell_word(picture.string()));
  ASSERT_EQ(shot.status, 0) << "chromium failed";
  const testing::PngImage image = testing::decode_png(WorkDir::read_file(picture));
  ASSERT_EQ(image.error, "");
  std::set<std::uint32_t> colours;
  for (std::uint32_t y = 0; y < image.height; y += 2) {
    for (std::uint32_t x = 0; x < image.width; x += 2) colours.insert(image.rgb(x, y));
  }
  EXPECT_GT(colours.size(), 20U) << "the screenshot shows no shaded plot";
  EXPECT_EQ(count(dom.output, std::regex(R"(<svg [^>]*class="curves")")), 14);

  // Each month's page leads on, in the browser: to the overview, to the month before and the
  // month after where they are, to its own data files and to its timelines; every link is
  // to a file that is there.
  const std::regex link(R"re(<a href="([^"#]+)">)re");
  for (const auto& [month, before, after] :
       {std::tuple{"2019-11", "", "2019-12"}, std::tuple{"2019-12", "2019-11", "2020-01"},
        std::tuple{"2020-01", "2019-12", ""}}) {
    SCOPED_TRACE(month);
    const std::filesystem::path month_page = dir.path / "overview" / month / "index.html";
    const testing::CommandRun month_dom = browse(month_page, "--dump-dom");
    ASSERT_EQ(month_dom.status, 0) << "chromium failed";
    std::set<std::string> targets;
    for (auto it = std::sregex_iterator(month_dom.output.begin(), month_dom.output.end(), link);
         it != std::sregex_iterator(); ++it) {
      targets.insert((*it)[1]);
      EXPECT_TRUE(std::filesystem::exists(month_page.parent_path() / (*it)[1].str()))
          << (*it)[1];
    }
    std::set<std::string> expected{"../index.html", "hourly.csv", "soundings.csv",
                                   "statistics.csv", "month.json", "left-out.csv"};
    if (*before != '\0') expected.insert("../" + std::string(before) + "/index.html");
    if (*after != '\0') expected.insert("../" + std::string(after) + "/index.html");
    for (const std::string& target : expected) EXPECT_EQ(targets.count(target), 1U) << target;
    EXPECT_EQ(targets.count("timeline-foF2.svg"), 1U);
    const std::regex month_pages(R"(^\.\./\d{4}-\d{2}/index\.html$)");
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(),
                            [&](const std::string& t) { return std::regex_match(t, month_pages); }),
              (*before != '\0' ? 1 : 0) + (*after != '\0' ? 1 : 0));
  }
}

// A month's timeline in the browser: every sounding a dot in front of the median day, the
// picture no blank one.
TEST_F(ExportPageTest, TheTimelineShowsEverySoundingInFrontOfTheMedianDay) {
  const std::filesystem::path folder = dir.path / "month";
  const testing::ProgramRun run =
      testing::run_piped(dir.str(), "", {"-q", "--export", "month", kExample.string()});
  ASSERT_EQ(run.status, 0) << run.error;
  const std::filesystem::path plot = folder / "timeline-foF2.svg";
  const testing::CommandRun dom = browse(plot, "--dump-dom");
  ASSERT_EQ(dom.status, 0) << "chromium failed";
  EXPECT_EQ(count(dom.output, std::regex(R"(<path class="soundings")")), 1);
  EXPECT_GT(count(dom.output, std::regex(R"(<polyline points=)")), 0);
  const std::filesystem::path picture = dir.path / "timeline.png";
  const testing::CommandRun shot =
      browse(plot, "--window-size=1000,400 --screenshot=" + shell_word(picture.string()));
  ASSERT_EQ(shot.status, 0) << "chromium failed";
  const testing::PngImage image = testing::decode_png(WorkDir::read_file(picture));
  ASSERT_EQ(image.error, "");
  std::size_t dark = 0;
  for (std::uint32_t y = 80; y < 310; ++y) {
    for (std::uint32_t x = 80; x < 970; ++x) dark += (image.rgb(x, y) & 0xFF) < 0x80 ? 1 : 0;
  }
  EXPECT_GT(dark, 2000U) << "the soundings' dots are not to be seen";
}

// The network's page (--each-month with {station} and --export over two stations): its
// stations linked to their overviews, which are there, the map with a dot and title for each
// (November and, from 23:55 on its last day, December),
// and its fourteen plots of every station's medians.
TEST_F(ExportPageTest, TheNetworkPageLinksItsStationsAndShowsThemAll) {
  const std::filesystem::path generator = testing::kProgramDir / "sao_generator";
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << "sao_generator is not built";
  const std::string generated = "Generated soundings of a mid-latitude station";
  const struct {
    const char* file;
    const char* place;
    const char* names;
  } stations[] = {{"a.sao", "--lat 52.1 --lon 13.4", "GEN-1 /AA11A, NAME Alpha"},
                  {"b.sao", "--lat -25.5 --lon 290.0", "GEN-2 /BB22B, NAME Beta"}};
  for (const auto& station : stations) {
    const std::filesystem::path file = dir.path / station.file;
    const testing::CommandRun made = run_command(
        shell_word(generator.string()) + " --preset example --cadence 60 --year 2019 --month 11 " +
        station.place + " -o " + shell_word(file.string()));
    ASSERT_EQ(made.status, 0) << made.output;
    std::string records = WorkDir::read_file(file);
    std::string names = station.names;
    names.resize(generated.size(), ' ');
    for (std::size_t at = records.find(generated); at != std::string::npos;
         at = records.find(generated, at)) {
      records.replace(at, generated.size(), names);
    }
    dir.write(station.file, records);
  }
  // Alpha's file cut short in a copy, and a file that is no SAO: the network's page names
  // both, Alpha's its own, Beta's none.
  const std::string alpha = dir.read("a.sao");
  dir.write("cut.sao", alpha.substr(0, alpha.size() / 2));
  dir.write("c.sao", std::string(64, '\0'));
  const testing::ProgramRun run = testing::run_piped(
      dir.str(), "", {"-q", "-k", "--each-month", "-o", "t/{station}-{year}-{month}.txt",
                      "--export", "network", "a.sao", "b.sao", "cut.sao", "c.sao"});
  ASSERT_EQ(run.status, 3) << run.error;
  const std::filesystem::path page = dir.path / "network" / "index.html";
  const testing::CommandRun dom = browse(page, "--dump-dom");
  ASSERT_EQ(dom.status, 0) << "chromium failed";
  EXPECT_NE(dom.output.find("<a href=\"left-out.csv\">2 inputs left out in part or whole</a>:"),
            std::string::npos);
  const std::regex cut_item(R"(<li><code>cut\.sao</code> line \d+: ends inside a record</li>)");
  EXPECT_EQ(count(dom.output, cut_item), 1);
  EXPECT_NE(dom.output.find("<li><code>c.sao</code> line 1: not an SAO or SAO-XML file: its "
                            "first line is all zero bytes</li>"),
            std::string::npos);
  const testing::CommandRun alpha_dom = browse(dir.path / "network" / "AA11A" / "index.html",
                                               "--dump-dom");
  EXPECT_NE(alpha_dom.output.find(">1 input left out in part or whole</a>"), std::string::npos);
  EXPECT_EQ(count(alpha_dom.output, cut_item), 1);
  const testing::CommandRun beta_dom = browse(dir.path / "network" / "BB22B" / "index.html",
                                              "--dump-dom");
  EXPECT_NE(beta_dom.output.find("<section class=\"characteristic\""), std::string::npos);
  EXPECT_EQ(beta_dom.output.find("left out in part or whole"), std::string::npos);
  EXPECT_EQ(dir.read("network/BB22B/left-out.csv"), "file,line,column,error,report\n");
  EXPECT_TRUE(dir.read("network/AA11A/left-out.csv").starts_with(
      "file,line,column,error,report\ncut.sao,"));
  EXPECT_EQ(count(dom.output, std::regex(R"(<section class="characteristic" id=")")), 14);
  EXPECT_EQ(count(dom.output, std::regex(R"(<svg [^>]*class="network-plot")")), 14);
  EXPECT_EQ(count(dom.output, std::regex(R"(<svg [^>]*class="network-map")")), 1);
  for (const std::string code : {"AA11A", "BB22B"}) {
    EXPECT_NE(dom.output.find("<a href=\"" + code + "/index.html\">" + code + "</a>"),
              std::string::npos) << code;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "network" / code / "index.html")) << code;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "network" / code / "2019-11" / "index.html"));
  }
  EXPECT_NE(dom.output.find("<title>Alpha (AA11A): 2019-11 to 2019-12, 2 months</title>"), std::string::npos);
  EXPECT_NE(dom.output.find("<title>Beta (BB22B): 2019-11 to 2019-12, 2 months</title>"), std::string::npos);
  // foF2's plot: both stations' November, each hour a cell with its median.
  const std::size_t fof2 = dom.output.find("<section class=\"characteristic\" id=\"foF2\"");
  const std::size_t next = dom.output.find("<section", fof2 + 1);
  ASSERT_NE(fof2, std::string::npos);
  const std::string section = dom.output.substr(fof2, next - fof2);
  EXPECT_EQ(count(section, std::regex(R"(<title>AA11A 2019-11 \d\d UT: median )")), 24);
  EXPECT_EQ(count(section, std::regex(R"(<title>BB22B 2019-11 \d\d UT: median )")), 24);
  // North first.
  EXPECT_LT(section.find("Alpha (AA11A)"), section.find("Beta (BB22B)"));
  const std::string bytes = WorkDir::read_file(page);
  for (const char* outside : {"<script", "src=", "url(", "@import", "https:"}) {
    EXPECT_EQ(bytes.find(outside), std::string::npos) << outside;
  }
}

}  // namespace
}  // namespace saotables
