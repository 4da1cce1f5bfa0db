// A cross-borehole surface electrode that no reading names, a million unit
// spacings beyond the line: its mesh column stretches the finite-element
// system so far that the single-precision factorisation of the borehole
// modelling lost a pivot ("Error in calculating potential values!"). The job
// inverts, as the same survey with that electrode at the end of the line
// does, to about the same misfit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/batchfixture.h"

namespace frametest {
namespace {

// The first iteration's misfit the run drew, in percent; -1 without one.
double firstmisfit(int job) {
  int seen = 0;
  const std::string head = "Iteration 1 RMS error = ";
  for (const std::string& t : hl::texts(plat::EventKind::text)) {
    if (t.rfind(head, 0) == 0 && ++seen == job) return std::atof(t.c_str() + head.size());
  }
  return -1;
}

using FarElectrode = BatchFixture;

TEST_F(FarElectrode, AnUnnamedSurfaceElectrodeFarOutInverts) {
  std::ifstream in(fixture("borehole_two.dat"));
  const std::string near((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string last = "\n10.00  0.00\n";
  const size_t at = near.find(last);
  ASSERT_NE(at, std::string::npos) << "the fixture's last surface electrode moved";
  std::string far = near;
  far.replace(at, last.size(), "\n1000000.00  0.00\n");
  spit(home.file("near.dat"), near);
  spit(home.file("far.dat"), far);
  const std::string jobs = "2\n" + job("Near", home.file("near.dat"), home.file("near.inv"), "No", "", 1) +
                           job("Far", home.file("far.dat"), home.file("far.inv"), "No", "", 1);
  EXPECT_EQ(commandline(jobs), 0) << hl::transcripttext();
  EXPECT_TRUE(drew("Batch file job 2 completed.")) << hl::transcripttext();
  EXPECT_FALSE(drew("Error in calculating potential values!"));
  const double misnear = firstmisfit(1), misfar = firstmisfit(2);
  ASSERT_GT(misnear, 0) << hl::transcripttext();
  EXPECT_NEAR(misfar, misnear, 0.25 * misnear) << hl::transcripttext();
}

}  // namespace
}  // namespace frametest
