// The inputs left out, kept for the exports' lists: each list holds its own inputs in the
// order they were kept, and a million of them cost the file, not the memory.
#include "core/left_out_spool.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <thread>
#include <vector>

namespace saotables {
namespace {

const StationCode kTromso{{'T', 'R', '1', '6', '9'}};
const StationCode kGakona{{'G', 'A', '7', '6', '2'}};

std::vector<std::string> files_of(const LeftOutRows& rows) {
  std::vector<std::string> files;
  visit_left_out(rows, [&files](const LeftOutInput& input) { files.push_back(input.file); });
  return files;
}

TEST(LeftOutSpool, EachListHoldsTheInputsThatGaveSoundingsOfIt) {
  LeftOutSpool spool;
  const LeftOutMonth april{{2020, 4}, kTromso};
  const LeftOutMonth may{{2020, 5}, kTromso};
  const LeftOutMonth other{{2020, 4}, kGakona};
  keep_left_out(spool, {"page.sao", 1, 0, kErrorNotSao, "not an SAO or SAO-XML file"});
  keep_left_out(spool, {"a.sao", 12, 4, kErrorInvalidInteger, "invalid INTEGER"},
                std::vector{april});
  keep_left_out(spool, {"b.sao", 9, 0, 0, "ends inside a record"}, std::vector{april, may});
  keep_left_out(spool, {"c.sao", 3, 0, kErrorGzipDamaged, "gzip data damaged"},
                std::vector{other});
  keep_left_out(spool, {"d.sao", 7, 0, 0, "ends inside a record"}, std::vector{may});
  struct Case {
    LeftOutRows rows;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{&spool, LeftOutRows::Of::run, {}}, {"page.sao", "a.sao", "b.sao", "c.sao", "d.sao"}},
      {{&spool, LeftOutRows::Of::month, april}, {"a.sao", "b.sao"}},
      {{&spool, LeftOutRows::Of::month, may}, {"b.sao", "d.sao"}},
      {{&spool, LeftOutRows::Of::month, {{2020, 6}, kTromso}}, {}},
      {{&spool, LeftOutRows::Of::station, {{}, kTromso}}, {"a.sao", "b.sao", "d.sao"}},
      {{&spool, LeftOutRows::Of::station, {{}, kGakona}}, {"c.sao"}},
      {{nullptr, LeftOutRows::Of::run, {}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.rows.of)) + " " +
                 std::to_string(c.rows.month.month.month));
    EXPECT_EQ(files_of(c.rows), c.files);
    EXPECT_EQ(first_left_out(c.rows).count, c.files.size());
    EXPECT_EQ(left_out_end(c.rows) > 0, !c.files.empty());
  }
  // Each input comes back whole.
  std::vector<LeftOutInput> april_inputs;
  visit_left_out({&spool, LeftOutRows::Of::month, april},
                 [&](const LeftOutInput& input) { april_inputs.push_back(input); });
  ASSERT_EQ(april_inputs.size(), 2U);
  EXPECT_EQ(april_inputs[0].line, 12);
  EXPECT_EQ(april_inputs[0].column, 4);
  EXPECT_EQ(april_inputs[0].number, kErrorInvalidInteger);
  EXPECT_EQ(april_inputs[0].report, "invalid INTEGER");
  EXPECT_EQ(april_inputs[1].number, 0);
  // A list read again later holds what was kept since.
  const std::uint64_t seen = left_out_end({&spool, LeftOutRows::Of::month, april});
  keep_left_out(spool, {"e.sao", 2, 0, 0, "ends inside a record"}, std::vector{april});
  EXPECT_GT(left_out_end({&spool, LeftOutRows::Of::month, april}), seen);
  EXPECT_EQ(files_of({&spool, LeftOutRows::Of::month, april}),
            (std::vector<std::string>{"a.sao", "b.sao", "e.sao"}));
}

// As a run reads: an input left out is kept with the months it gave soundings of before it
// failed, each once; an input left out without filing any is kept with none; nothing is kept
// before the spool is made.
TEST(LeftOutSpool, AnInputLeftOutIsKeptWithTheMonthsItFiledInto) {
  const LeftOutMonth april{{2020, 4}, kTromso};
  const LeftOutMonth may{{2020, 5}, kTromso};
  LeftOutKeeping keeping;
  note_filed(keeping, 0, april);
  keep_left_out(keeping, 0, {"before.sao", 1, 0, 0, "ends inside a record"});
  EXPECT_EQ(run_left_out(keeping).spool, nullptr);
  start_keeping(keeping);
  LeftOutSpool* const spool = keeping.spool.get();
  start_keeping(keeping);
  EXPECT_EQ(keeping.spool.get(), spool);  // made once
  note_filed(keeping, 1, april);
  note_filed(keeping, 1, may);
  note_filed(keeping, 1, april);
  keep_left_out(keeping, 1, {"a.sao", 12, 4, kErrorInvalidInteger, "invalid INTEGER"});
  note_filed(keeping, 2, may);
  keep_left_out(keeping, 3, {"b.sao", 9, 0, 0, "ends inside a record"});
  keep_left_out(keeping, 2, {"c.sao", 3, 0, 0, "ends inside a record"});
  EXPECT_EQ(files_of(run_left_out(keeping)),
            (std::vector<std::string>{"a.sao", "b.sao", "c.sao"}));
  EXPECT_EQ(files_of({spool, LeftOutRows::Of::month, april}), std::vector<std::string>{"a.sao"});
  EXPECT_EQ(files_of({spool, LeftOutRows::Of::month, may}),
            (std::vector<std::string>{"a.sao", "c.sao"}));
  EXPECT_EQ(first_left_out({spool, LeftOutRows::Of::month, april}).count, 1U);
}

// Soundings without a code that join a coded station's month once the reading ends take their
// inputs with them: the month and the station list them, the station of no code no longer
// does, and a list read before the joining is seen to have grown.
TEST(LeftOutSpool, AMonthWithoutACodeThatJoinsAStationIsListedWithIt) {
  LeftOutSpool spool;
  const LeftOutMonth april{{2020, 4}, kTromso};
  const LeftOutMonth uncoded_april{{2020, 4}, {}};
  const LeftOutMonth uncoded_may{{2020, 5}, {}};
  keep_left_out(spool, {"a.sao", 1, 0, 0, "ends inside a record"}, std::vector{april});
  keep_left_out(spool, {"b.sao", 2, 0, 0, "ends inside a record"},
                std::vector{uncoded_april, uncoded_may});
  keep_left_out(spool, {"c.sao", 3, 0, 0, "ends inside a record"}, std::vector{uncoded_april});
  const std::uint64_t seen = left_out_end({&spool, LeftOutRows::Of::month, april});
  join_left_out(spool, {2020, 4}, kTromso);
  EXPECT_GT(left_out_end({&spool, LeftOutRows::Of::month, april}), seen);
  struct Case {
    LeftOutRows rows;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{&spool, LeftOutRows::Of::month, april}, {"a.sao", "b.sao", "c.sao"}},
      {{&spool, LeftOutRows::Of::station, {{}, kTromso}}, {"a.sao", "b.sao", "c.sao"}},
      {{&spool, LeftOutRows::Of::month, uncoded_april}, {}},
      {{&spool, LeftOutRows::Of::month, uncoded_may}, {"b.sao"}},
      {{&spool, LeftOutRows::Of::station, {{}, {}}}, {"b.sao"}},
      {{&spool, LeftOutRows::Of::run, {}}, {"a.sao", "b.sao", "c.sao"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.rows.of)) + " " +
                 std::to_string(c.rows.month.month.month));
    EXPECT_EQ(files_of(c.rows), c.files);
    EXPECT_EQ(left_out_end(c.rows) > 0, !c.files.empty());
  }
  // Without a spool (nothing was kept), the joining is nothing.
  LeftOutKeeping none;
  join_left_out(none, {2020, 4}, kTromso);
  EXPECT_EQ(none.spool, nullptr);
}

TEST(LeftOutSpool, AnInputLongerThanTheBlockReadComesBackWhole) {
  LeftOutSpool spool;
  const std::string long_name(100'000, 'x');
  std::vector<LeftOutMonth> months;
  for (std::int16_t m = 1; m <= 12; ++m) months.push_back({{2020, m}, kTromso});
  keep_left_out(spool, {"short.sao", 1, 0, 0, "r"});
  keep_left_out(spool, {long_name, 2, 0, 0, "r"}, months);
  keep_left_out(spool, {"after.sao", 3, 0, 0, "r"}, months);
  EXPECT_EQ(files_of({&spool, LeftOutRows::Of::run, {}}),
            (std::vector<std::string>{"short.sao", long_name, "after.sao"}));
  EXPECT_EQ(files_of({&spool, LeftOutRows::Of::month, months[11]}),
            (std::vector<std::string>{long_name, "after.sao"}));
}

// Heap in use, where the C library tells it (the sanitizers' own allocator does not).
std::size_t heap_in_use() { return mallinfo2().uordblks; }

TEST(LeftOutSpool, AMillionInputsCostTheirFileNotTheMemory) {
  LeftOutSpool spool;
  [[maybe_unused]] const std::size_t before = heap_in_use();
  const LeftOutMonth month{{2020, 4}, kTromso};
  // Read beside the keeping, as the months are written beside the reading.
  std::thread reader([&spool, month] {
    for (int i = 0; i < 5; ++i) (void)first_left_out({&spool, LeftOutRows::Of::month, month});
  });
  for (int i = 0; i < 1'000'000; ++i) {
    keep_left_out(spool,
                  {"TR169/2020/" + std::to_string(i) + ".SAO", 12, 0, kErrorInvalidInteger,
                   "invalid INTEGER"},
                  i % 2 == 0 ? std::vector{month} : std::vector<LeftOutMonth>{});
  }
  reader.join();
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(heap_in_use(), before + (std::size_t{1} << 20)) << "the inputs are kept in memory";
#endif
  const LeftOutInputs all = first_left_out({&spool, LeftOutRows::Of::run, {}});
  EXPECT_EQ(all.count, 1'000'000U);
  ASSERT_EQ(all.first.size(), kNamedLeftOut);
  EXPECT_EQ(all.first[9].file, "TR169/2020/9.SAO");
  const LeftOutInputs april = first_left_out({&spool, LeftOutRows::Of::month, month});
  EXPECT_EQ(april.count, 500'000U);
  EXPECT_EQ(april.first[1].file, "TR169/2020/2.SAO");
}

}  // namespace
}  // namespace saotables
