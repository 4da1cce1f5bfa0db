// The merge of repeated datum points of a time-lapse set with IP values, alike for a standard array and the general
// array: the mean of two readings, and a missing reading (0) that takes the other repeat's reading and IP value.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "data/reader.h"
#include "data/textscan.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

const char* const kSeries = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nSecond\n1.0\n";
const char* const kCharge = "1\nChargeability\nmV/V\n0,1\n";

// A Wenner line of spacing 1 with its first electrode at x = 0 .. 23, then
// the repeats; each line gives x, then the two series' values and IP values.
struct Repeat {
  int x;
  const char* first;  // values and IP values of the datum on the line
  const char* again;  // of its repeat at the end of the file
};
const Repeat kRepeats[] = {
    {0, "100,20,10,30", "400,30,30,10"},     // both series read twice
    {1, "100,0,10,20", "100,103.99,10,40"},  // the second series missing, then read
    {2, "100,44,10,30", "100,0,10,5"},       // read, then missing
    {3, "100,0,10,20", "100,0,10,20"},       // missing twice
    {4, "0,50,7,20", "120,50,9,20"},         // the first series missing, then read
};

const char* valuesat(int x) {
  for (const Repeat& r : kRepeats)
    if (r.x == x) return r.first;
  return nullptr;
}

std::string standardfile() {
  std::string body;
  for (int x = 0; x < 24; ++x) body += strf("%d,1,", x) + (valuesat(x) ? valuesat(x) : "90,95,10,20") + "\n";
  for (const Repeat& r : kRepeats) body += strf("%d,1,%s\n", r.x, r.again);
  return stdhead(1, 24 + static_cast<int>(std::size(kRepeats)), 1.0f, "", 0, kCharge) + kSeries + body;
}

// The same readings with the positions of all four electrodes.
std::string generalfile() {
  auto line = [](int x, const char* values) {
    return strf("4 %d 0 %d 0 %d 0 %d 0 %s\n", x, x + 3, x + 1, x + 2, values);
  };
  std::string t = strf("General Wenner\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n%d\n1\n",
                       24 + static_cast<int>(std::size(kRepeats))) +
                  kCharge + kSeries;
  for (int x = 0; x < 24; ++x) t += line(x, valuesat(x) ? valuesat(x) : "90,95,10,20");
  for (const Repeat& r : kRepeats) t += line(r.x, r.again);
  return t + "0\n0\n0\n0\n0\n";
}

// Index of the datum whose C1 stands at x (unit spacings from the first
// electrode); -1 when none.
int datumat(const SurveyData& s, int x, bool general) {
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (general ? s.xc1[d] == static_cast<float>(x) : s.firstelec[d] == x + 1) return i;
  }
  return -1;
}

TEST(ReaderRepeatMerge, AMissingReadingTakesTheOtherRepeatsInBothArrays) {
  struct Expect {
    int x;
    double first, second;      // the merged values of the two series
    double firstip, secondip;  // and their chargeabilities
  };
  for (const bool general : {false, true}) {
    SCOPED_TRACE(general ? "general array" : "Wenner");
    // Two readings of a later series: the arithmetic mean for the standard
    // arrays, the geometric mean for the general array.
    const double later = general ? std::sqrt(20.0 * 30.0) : 25.0;
    const Expect expect[] = {
        {0, 200, later, 0.02, 0.02},  // the first series: the geometric mean of 100 and 400
        {1, 100, 103.99, 0.01, 0.04}, {2, 100, 44, 0.01, 0.03},
        {3, 100, 0, 0.01, 0.02},      {4, 120, 50, 0.009, 0.02},
    };
    Reader r(testcapacity(), 1);
    ASSERT_EQ(r.text(general ? generalfile() : standardfile()), 1) << r.ui.dump();
    ASSERT_EQ(r.s.mdata, 24);
    const size_t n = static_cast<size_t>(r.s.mdata);
    for (const Expect& e : expect) {
      SCOPED_TRACE(e.x);
      const int i = datumat(r.s, e.x, general);
      ASSERT_GE(i, 0);
      const size_t d = static_cast<size_t>(i);
      EXPECT_NEAR(r.s.ares[d], e.first, 1e-4 * e.first);
      EXPECT_NEAR(r.s.ares[n + d], e.second, 1e-4 * e.second);
      EXPECT_NEAR(r.s.ipdata[d], e.firstip, 1e-7);
      EXPECT_NEAR(r.s.ipdata[n + d], e.secondip, 1e-7);
    }
    EXPECT_EQ(r.s.nvalid[0], 24);
    EXPECT_EQ(r.s.nvalid[1], 23);
  }
}

}  // namespace
