// The data files the fuzz target of the read roads found against the
// earlier trim and merging of repeats and the earlier spectral-IP check,
// read as that target reads them (in batch mode, with 40 electrodes at
// most): each is refused with the reader's message, or gives a set that
// keeps the promises a driver relies on (at least 20 data, a line that ends
// at the last electrode a datum uses).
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
    const char* refusal = "Minimum number of data points is 20!";  // the last red line of a refused set
  };
  const Case cases[] = {
      {"fuzz_trim_one_datum.dat", false},           // the trim left one datum
      {"fuzz_trim_line_end.dat", true},             // the trimmed line reached beyond its data
      // Spectral-IP repeats that merged below 20 data; a damaged number of
      // datum 19 moves the later readings on by one, so that datum 20 has a
      // value of 2 beside an amplitude of 96: an IP value of -47, refused
      // before the merging.
      {"fuzz_sip_merged_below_twenty.dat", false, "There appears to be an error in the IP value for datum point 20!"},
      // A quadrature of -20000 at the last frequency beside a value of 118:
      // an IP value of -168, which the IP inversion cannot fit.
      {"fuzz_sip_amplitude_beyond.dat", false, "There appears to be an error in the IP value for datum point 19!"},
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
      EXPECT_EQ(r.ui.redlines().back(), c.refusal) << r.ui.dump();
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
