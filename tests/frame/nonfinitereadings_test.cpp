// Batch jobs on readings from which a value the program writes would not be finite (a spectral-IP datum
// whose IP value leaves the float range in mV/V, a subnormal apparent resistivity on a line with IP): the
// jobs end at the read with the datum named, and no file the run writes holds an infinity or a NaN.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "frame/batchfixture.h"

namespace frametest {
namespace {

class NonFiniteReadings : public BatchFixture {};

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

  // Every text file the run left (the support files are binary tables).
  const std::regex nonfinite("(^|[^A-Za-z])(inf|nan)([^A-Za-z]|$)", std::regex::icase);
  int scanned = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(home.path())) {
    if (!e.is_regular_file() || e.path().filename().string().rfind("grad", 0) == 0) continue;
    ++scanned;
    const std::string text = slurp(e.path().string());
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, nonfinite)) << e.path() << ": " << m.str();
  }
  EXPECT_GE(scanned, 3);  // the two data files and the batch file at least
}

}  // namespace
}  // namespace frametest
