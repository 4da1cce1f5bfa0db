// The offer of the incomplete Gauss-Newton method: when it is asked, and what each answer returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/askincgn.h"
#include "frame/commandfixture.h"

namespace frametest {
namespace {

using AskIncgn = CommandFixture;

TEST_F(AskIncgn, AsksOnlyForLargeProblemsWithTheStandardMethodAndRoomInMemory) {
  constexpr int64_t kPlenty = int64_t{1} << 40;
  struct Case {
    const char* name;
    int64_t d, c;
    int present;
    int64_t memlimit;
    bool asks;
  };
  // 1,000 x 11,000 cells: a Jacobian of 44,000,000 bytes, which is seven
  // eighths of 50,285,714.3 bytes.
  const Case cases[] = {
      {"large problem, method 0", 1000, 11000, 0, kPlenty, true},
      {"method 2 already", 1000, 11000, 2, kPlenty, false},
      {"method 3", 1000, 11000, 3, kPlenty, false},
      {"Jacobian just over 7/8 of the budget", 1000, 11000, 0, 50285714, false},
      {"Jacobian just under 7/8 of the budget", 1000, 11000, 0, 50285715, true},
      {"d x c and c x c exactly at the bound", 3300, 3300, 0, kPlenty, false},
      {"c x c over the bound alone", 100, 3301, 0, kPlenty, true},
      {"d x c over the bound alone", 4000, 3000, 0, kPlenty, true},
      // 4 d c = 4e10 bytes overflows 32 bits; the budget of 8e10 leaves room.
      {"sizes beyond 32 bits", 100000, 100000, 0, 80000000000, true},
      {"beyond 32 bits, over the budget", 100000, 100000, 0, 40000000000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int answer : {plat::kIdYes, plat::kIdNo}) {
      hl::cleartranscript();
      if (k.asks) hl::answermessagebox(answer);
      int32_t cgflag = 1;
      const int got = askincgn(k.d, k.c, k.present, k.memlimit, cgflag, w);
      const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
      if (!k.asks) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(got, k.present);
        EXPECT_EQ(cgflag, 1);
        continue;
      }
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Incomplete Gauss-Newton method");
      const std::string first = "Your data set has " + std::to_string(k.d) + " data points,\nand the current model has " +
                                std::to_string(k.c) + " cells.\n";
      EXPECT_EQ(boxes[0].text.substr(0, first.size()), first);
      EXPECT_EQ(got, answer == plat::kIdYes ? 2 : k.present);
      EXPECT_EQ(cgflag, answer == plat::kIdYes ? 0 : 1);
      EXPECT_EQ(dlgresult, answer);
    }
  }
}

}  // namespace
}  // namespace frametest
