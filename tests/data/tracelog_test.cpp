// The trace log: nothing while tracing is off, lines appended unchanged while
// it is on, the file in the data folder, and lines that cannot be written
// dropped without stopping anything.
#include "data/tracelog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/system.h"
#include "servicestestutil.h"

namespace {

std::string filetext(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TraceLog : public ::testing::Test {
 protected:
  void SetUp() override { settracefile(); }
  void TearDown() override {
    traceflag = savedflag_;
    tracefile = savedfile_;
  }
  servicestest::ScratchFolder home_;
  servicestest::EnvGuard env_{"KALVORIN_HOME", home_.path().c_str()};
  int savedflag_ = traceflag;
  std::string savedfile_ = tracefile;
};

TEST_F(TraceLog, LivesInTheDataFolder) {
  EXPECT_EQ(tracefile, home_.path() + "/kaltrace.txt");
  // Set when still empty, at the first line written.
  tracefile.clear();
  EXPECT_EQ(tracelog("Setmodel 1 extmod 0\n", 1), 0);
  EXPECT_EQ(filetext(home_.path() + "/kaltrace.txt"), "Setmodel 1 extmod 0\n");
}

TEST_F(TraceLog, OffWritesNothing) {
  for (int sw : {0, 2, -1}) {
    traceflag = sw;
    EXPECT_EQ(tracelog("calresis\n", traceflag), 1) << sw;
    EXPECT_EQ(tracelogf(traceflag, "Setmodel %d extmod %d\n", 1, 0), 1) << sw;
  }
  EXPECT_FALSE(plat::fileexists(tracefile.c_str()));
}

TEST_F(TraceLog, OnAppendsLinesUnchanged) {
  traceflag = 1;
  // The main frame empties the log when tracing starts; done here by hand.
  { std::ofstream(tracefile, std::ios::trunc) << "2D trace\n"; }
  EXPECT_EQ(tracelog("enter calpslocx\n", traceflag), 0);
  EXPECT_EQ(tracelog("Before Setmodel incrm ", traceflag), 0);  // no line end: joined with the next
  EXPECT_EQ(tracelogf(traceflag, "%d\n", 2), 0);
  EXPECT_EQ(tracelogf(traceflag, "Setmodel %d extmod %d\n", 7, 1), 0);
  EXPECT_EQ(filetext(tracefile), "2D trace\nenter calpslocx\nBefore Setmodel incrm 2\nSetmodel 7 extmod 1\n");
}

TEST_F(TraceLog, LongFormattedLinesAreWrittenWhole) {
  const std::string values(5000, '7');
  EXPECT_EQ(tracelogf(1, "kalvrn7 1.2c  values %s\n", values.c_str()), 0);
  EXPECT_EQ(filetext(tracefile), "kalvrn7 1.2c  values " + values + "\n");
}

TEST_F(TraceLog, UnwritableLogDropsTheLineQuietly) {
  tracefile = home_.path() + "/no such folder/kaltrace.txt";
  EXPECT_EQ(tracelog("calresisfem\n", 1), 0);
  EXPECT_FALSE(plat::fileexists(tracefile.c_str()));
}

}  // namespace
