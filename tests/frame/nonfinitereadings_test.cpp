// Batch jobs on readings from which a value the program writes would not be finite (a spectral-IP datum
// whose IP value leaves the float range in mV/V, a subnormal apparent resistivity on a line with IP): the
// jobs end at the read with the datum named, and no file the run writes holds an infinity or a NaN. A
// missing reading (a value of 0) of a later time series is no such reading: it is left out, its jobs
// invert in every IP form, and no file holds an infinity or a NaN either.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "data/textscan.h"
#include "frame/batchfixture.h"
#include "frame/finitefiles.h"

namespace frametest {
namespace {

class NonFiniteReadings : public BatchFixture {
 protected:
  // Every text file in the home folder is free of an infinity or a NaN.
  int expectfinitefiles() { return frametest::expectfinitefiles(home.path()); }
};

// A Wenner line of n data a = 1 after the IP block ip; datum k (from 1) is
// the line given, every other one "x,1.0,100 + x" followed by rest.
std::string wennerline(int n, const std::string& ip, int k, const std::string& datum, const std::string& rest) {
  std::string t = "Non-finite readings\n1.0\n1\n" + std::to_string(n) + "\n0\n" + ip;
  for (int i = 0; i < n; ++i)
    t += i + 1 == k ? datum + "\n" : std::to_string(i) + ".0,1.0," + std::to_string(100 + i) + ".0" + rest + "\n";
  return t + "0\n0\n0\n0\n0\n";
}

TEST_F(NonFiniteReadings, TheJobsEndAtTheReadAndNoFileHoldsInfOrNan) {
  // Value 100 with every component 1e38: the IP value -1.4e36 is -1.4e39 mV/V.
  spit(home.file("spectral.dat"),
       wennerline(24, "2\nInphase and outphase components used\nmV/V\n2\n1\n4\n", 3,
                  "2.0,1.0,100.0,1e38,1e38,1e38,1e38", ",99.0,-0.5,98.0,-1.0"));
  // 60 data, so that the calculated values stand far enough above the
  // subnormal value for its ratio to them to be no float at all.
  spit(home.file("subnormal.dat"),
       wennerline(60, "1\nChargeability\nmV/V\n0.1,1.0\n", 6, "5.0,1.0,1e-45,5.0", ",5.0"));
  runmenu("2\n" + job("Spectral", home.file("spectral.dat"), home.file("spectral.inv"), "No", "", 2) +
          job("Subnormal", home.file("subnormal.dat"), home.file("subnormal.inv"), "No", "", 2));
  EXPECT_TRUE(drew("There appears to be an error in the IP value for datum point 3!")) << hl::transcripttext();
  EXPECT_TRUE(drew("There is a problem in reading datum point 6!")) << hl::transcripttext();
  EXPECT_TRUE(drew("Batch file job 1 ended by an error."));
  EXPECT_TRUE(drew("Batch file job 2 ended by an error."));

  EXPECT_GE(expectfinitefiles(), 3);  // the two data files and the batch file at least
}

// A time-lapse line with IP values whose second series misses one reading
// (a value of 0 beside an IP value) in each IP form: the jobs of one batch
// file read it, leave the reading out of the second series (its section
// says so) and invert to their results files; no file holds an infinity or
// a NaN.
TEST_F(NonFiniteReadings, AMissingLaterReadingInvertsInEveryIpForm) {
  struct Form {
    const char* name;
    const char* block;  // the IP block of the file
    const char* ip;     // the IP values of the two series
  };
  const Form forms[] = {
      {"chargeability", "1\nChargeability\nmV/V\n0,1\n", "20.0,25.0"},
      {"metal factor", "1\nMetal factor\nnone\n0,1\n", "20.0,25.0"},
      {"percent frequency effect", "1\nPercent frequency effect\npercent\n0.25,4\n", "2.0,2.5"},
      {"phase", "1\nPhase angle\nmrad\n0,1\n", "9.0,11.0"},
  };
  const std::string series = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nSecond\n1.0\n";
  std::string text = std::to_string(std::size(forms)) + "\n";
  for (const Form& f : forms) {
    const std::string data = home.file(std::string(f.name) + ".dat");
    // Two levels on 16 electrodes, 2 nodes between them: a small mesh.
    std::string t = std::string("Missing reading, ") + f.name + "\n1.0\n1\n22\n0\n" + f.block + series;
    for (int i = 0; i < 22; ++i) {
      const int a = i < 13 ? 1 : 2, x = i < 13 ? i : i - 13;
      t += strf("%d.0,%d.0,%d.0,%s,%s\n", x, a, 100 + i, i == 4 ? "0" : std::to_string(110 + i).c_str(), f.ip);
    }
    spit(data, t + "0\n0\n0\n0\n0\n");
    std::string one = job(f.name, data, home.file(std::string(f.name) + ".inv"), "No", "", 1);
    one.replace(one.find("\n10\n4\n"), 6, "\n10\n2\n");
    text += one;
  }
  runmenu(text);
  for (size_t k = 0; k < std::size(forms); ++k) {
    const std::string name = forms[k].name;
    SCOPED_TRACE(name);
    EXPECT_TRUE(drew(strf("Batch file job %d completed.", static_cast<int>(k) + 1))) << hl::transcripttext();
    EXPECT_TRUE(drew("Missing reading, " + name + " - Time lapse data set 2 (1 missing readings left out)"));
    EXPECT_NE(slurp(home.file(name + ".inv")).find("ITERATION 1"), std::string::npos);
  }
  EXPECT_EQ(batchstate.failedjobs, 0);
  EXPECT_GE(expectfinitefiles(), 9);  // the data and results files and the batch file at least
}

}  // namespace
}  // namespace frametest
