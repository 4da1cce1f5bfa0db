// The data files the fuzz target of the read roads found against the
// earlier trim and merging of repeats, read as that target reads them (in
// batch mode, with 40 electrodes at most): each is refused with the
// reader's minimum of data, or gives a set that keeps the promises a driver
// relies on (at least 20 data, a line that ends at the last electrode a
// datum uses).
#include <gtest/gtest.h>

#include <string>

#include "data/readertestutil.h"
#include "invert/readpromise.h"

namespace readertest {
namespace {

TEST(ReadPromiseFound, FuzzFoundSetsAreRefusedOrKeepThePromises) {
  struct Case {
    const char* fixture;
    bool accepted;
  };
  const Case cases[] = {
      {"fuzz_trim_one_datum.dat", false},           // the trim left one datum
      {"fuzz_trim_line_end.dat", true},             // the trimmed line reached beyond its data
      {"fuzz_sip_merged_below_twenty.dat", false},  // spectral-IP repeats merged below 20 data
  };
  Capacities cap = testcapacity();
  cap.maxelec = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Reader r(cap, 1);
    const int result = r.fixture(c.fixture);
    if (!c.accepted) {
      EXPECT_EQ(result, 0) << r.ui.dump();
      EXPECT_EQ(r.s.mdata, 0);
      ASSERT_FALSE(r.ui.redlines().empty()) << r.ui.dump();
      EXPECT_EQ(r.ui.redlines().back(), "Minimum number of data points is 20!") << r.ui.dump();
      continue;
    }
    ASSERT_EQ(result, 1) << r.ui.dump();
    EXPECT_GE(r.s.mdata, 20);
    EXPECT_LE(r.s.iss, cap.maxelec);
    const ElectrodeSpan span = electrodespan(r.s);
    EXPECT_GE(span.first, 1);
    EXPECT_EQ(span.last, r.s.iss) << "the line ends at the last electrode a datum uses";
  }
}

}  // namespace
}  // namespace readertest
