// deconsip's call and set-up: the results file, the frequencies, the data
// without electrodes, the disk check, resistance data, the mesh, the
// starting model with its fixed regions, the storage level and the cleanup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "invert/drivertestutil.h"
#include "invert/startmodel.h"
#include "lsq/messages.h"
#include "sip/deconsip.h"

namespace {

using drivertest::DriverTest;
using drivertest::filesin;
namespace hl = plat::headless;

// What the run state held where the set-up hands over to the stages.
struct SeamRecord {
  int reached = 0;
  int finals = 0;
  int nfreq = 0, meanabs = 0, dataconstr = 0, lsqmethod = 0, layerstride = 0;
  int nodex = 0, nodez = 0, ne = 0;
  float sumrt = 0, rmslog = 0;
  std::vector<float> weights, model, blockweight, colsp, calc;
};

class Deconsip : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    hl::setdiskfree(int64_t{1} << 40);
    hl::usefakeclock(1000);  // the notices' pauses pass at once
    invset.incrm = 2;  // the line's own layers: no support file is looked for
    sipstages.stages = [this](DriverRun& run) {
      ++seam.reached;
      seam.nfreq = run.nfreq;
      seam.meanabs = run.meanabs;
      seam.dataconstr = invset.dataconstr;
      seam.lsqmethod = run.lsqmethod;
      seam.layerstride = run.layerstride;
      seam.nodex = run.mesh.nodex;
      seam.nodez = run.mesh.nodez;
      seam.ne = run.mesh.ne;
      seam.sumrt = run.sumrt;
      seam.rmslog = run.rmslog;
      seam.weights.assign(run.a.dataweight.data(), run.a.dataweight.data() + run.a.dataweight.size());
      seam.model.assign(run.a.model.data(), run.a.model.data() + run.nblocks);
      seam.blockweight.assign(run.a.blockweight.data(), run.a.blockweight.data() + run.nblocks);
      seam.colsp.assign(run.mesh.colsp.data(), run.mesh.colsp.data() + (run.mesh.nodex - 1));
      seam.calc.assign(run.a.calc.data(), run.a.calc.data() + run.mdata);
    };
    sipstages.finalsections = [this](DriverRun&) { ++seam.finals; };
  }
  void TearDown() override {
    sipstages = SipStages{};
    hl::userealclock();
    DriverTest::TearDown();
  }
  // A run whose results file is named by a batch job.
  InversionRun batchcall() {
    InversionRun c = call();
    c.batchjobs = 1;
    resultfile = out.file("job.inv");
    return c;
  }
  SeamRecord seam;
};

TEST_F(Deconsip, OffersTheDataFilesNameUnderItsOwnTitleAndCancelEndsTheRun) {
  const char* cases[][2] = {{"a.b.dat", "a.b.INV"}, {"plainname", "plainname.INV"}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc[0]);
    hl::cancelfiledialog();
    InversionRun c = call();
    c.datafile = datadir.file(tc[0]);
    EXPECT_EQ(deconsip(c), 0);
    EXPECT_EQ(ofnrec.file, tc[1]);
    EXPECT_EQ(ofnrec.title, "File Name for Inversion Results 2");
    EXPECT_EQ(resultfile, "");
    EXPECT_TRUE(filesin(out.path()).empty());
    EXPECT_EQ(seam.reached, 0);
    EXPECT_FALSE(progressvisible());
  }
}

TEST_F(Deconsip, ANameThatCannotBeCreatedEndsTheRunInBatchAndIsAskedAgainInteractively) {
  resultfile = out.file("missing/job.inv");
  InversionRun c = call();
  c.batchjobs = 1;
  EXPECT_EQ(deconsip(c), 0);
  char text[kLsqMessageSize];
  msgcreateskip(text, sizeof text);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0].caption, "Name Error Message");
  EXPECT_EQ(boxes()[0].text, text);

  hl::cleartranscript();
  resultfile.clear();
  const std::string toolong = out.file(std::string(300, 'r') + ".inv");
  hl::answerfiledialog(toolong);
  hl::answermessagebox(plat::kIdYes);
  hl::answerfiledialog(toolong);
  hl::answermessagebox(plat::kIdNo);
  EXPECT_EQ(deconsip(call()), 0);
  EXPECT_EQ(hl::pendinganswers(), 0);
  msgcreatefile(text, sizeof text);
  int asked = 0;
  for (const auto& b : boxes())
    if (b.caption == std::string("Try again")) {
      ++asked;
      EXPECT_EQ(b.text, text);
      EXPECT_EQ(b.flags, plat::kMbYesNo | plat::kMbIconQuestion);
    }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(seam.reached, 0);
}

TEST_F(Deconsip, FrequenciesOutsideOneToThirtyTwoBecomeOne) {
  for (const auto& [given, used] : std::vector<std::pair<int, int>>{{0, 1}, {40, 1}, {8, 8}, {32, 32}}) {
    SCOPED_TRACE(given);
    line.s.nfreq = given;
    seam = SeamRecord{};
    EXPECT_EQ(deconsip(batchcall()), 1);
    ASSERT_EQ(seam.reached, 1);
    EXPECT_EQ(seam.nfreq, used);
    EXPECT_EQ(line.s.nfreq, given);  // the data set keeps its own count
  }
}

TEST_F(Deconsip, WithoutElectrodesTheRunEndsOnceTheFileIsThere) {
  line.s.iss = 0;
  EXPECT_EQ(deconsip(batchcall()), 0);
  EXPECT_TRUE(std::filesystem::exists(out.file("job.inv")));
  EXPECT_EQ(seam.reached, 0);
  EXPECT_EQ(seam.finals, 0);
  EXPECT_TRUE(boxes().empty());  // the disk check passed
}

TEST_F(Deconsip, TooLittleDiskSpaceGoesToTheFinalSectionsWithZero) {
  // One data set: ((m + n) 4 + 4) n + 250000 bytes.
  const int64_t m = line.s.mdata, n = line.g.nblocks;
  const int64_t need = ((m + n) * 4 + 4) * n + 250000;
  hl::setdiskfree(need - 1);
  EXPECT_EQ(deconsip(batchcall()), 0);
  char text[kLsqMessageSize];
  msgdisktl(1, text, sizeof text);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().caption, "Error Message");
  EXPECT_EQ(boxes().back().text, text);
  EXPECT_EQ(seam.finals, 1);
  EXPECT_EQ(seam.reached, 0);

  hl::cleartranscript();
  hl::setdiskfree(need);
  EXPECT_EQ(deconsip(batchcall()), 1);
  EXPECT_EQ(seam.reached, 1);
}

TEST_F(Deconsip, ResistanceDataAreWeightedByTheirSizeAndFittedByTheMeanAbsoluteMisfit) {
  invset.invvariable = 1;
  invset.dataconstr = 0;
  for (const float smallest : {0.5f, 0.001f}) {
    SCOPED_TRACE(smallest);
    line.s.ares[3] = smallest;
    seam = SeamRecord{};
    EXPECT_EQ(deconsip(batchcall()), 1);
    ASSERT_EQ(seam.reached, 1);
    EXPECT_EQ(seam.dataconstr, 1);
    EXPECT_EQ(seam.meanabs, 1);
    EXPECT_EQ(invset.dataconstr, 0);  // put back at the end
    ASSERT_EQ(seam.weights.size(), static_cast<size_t>(line.s.mdata));
    const float shift = smallest > 0.001f ? 0.0f : 0.001f;
    for (int i = 0; i < line.s.mdata; ++i)
      EXPECT_FLOAT_EQ(seam.weights[static_cast<size_t>(i)], 1.0f / (shift + std::fabs(line.s.ares[static_cast<size_t>(i)])));
  }
}

TEST_F(Deconsip, AfterWaterTypeTwoTheNextRunStartsWithTypeOne) {
  line.s.wkflag = 2;
  line.s.welev = 0.5f;
  EXPECT_EQ(deconsip(batchcall()), 1);
  EXPECT_EQ(line.s.wkflag, 1);
}

TEST_F(Deconsip, TheMeshHasItsOwnRowsAndOuterColumns) {
  // Wenner, 6 layers, 14 electrodes, 2 columns per interval (defaults).
  struct Case {
    int meshtype, earray, farflag;
    int nodez;
    float factor;
  };
  const int L = 6;
  const Case cases[] = {
      {0, kWenner, 0, L + 8, 1.25f},
      {1, kWenner, 0, L + (L + 8) - 2, 1.25f},
      {2, kWenner, 0, (L + 8) + 2 * L - 1, 1.25f},
      {0, kPolePole, 0, L + 10, 1.25f},
      {1, kPolePole, 0, L + (L + 10) - 2, 1.25f},
      {0, kWenner, 1, L + 8, 1.5f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.meshtype << " " << tc.earray << " " << tc.farflag);
    invset.meshtype = tc.meshtype;
    line.s.earray = tc.earray;
    line.s.farflag = tc.farflag;
    seam = SeamRecord{};
    EXPECT_EQ(deconsip(batchcall()), 1);
    ASSERT_EQ(seam.reached, 1);
    const int per = invset.nodesper;
    EXPECT_GE(seam.ne, 16);
    EXPECT_EQ(seam.nodex, per * (14 - 1) + 2 * seam.ne - 1);
    EXPECT_EQ(seam.nodez, tc.nodez);
    EXPECT_EQ(seam.layerstride, 14 + 2);
    // Outwards from the (ends - 4)-th spacing: factor times the inner one,
    // mirrored at the right-hand end.
    const size_t ne = static_cast<size_t>(seam.ne), last = seam.colsp.size() - 1;
    for (size_t k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(seam.colsp[ne - 1 - k], 1.0f / static_cast<float>(per));
    for (size_t k = 4; k <= ne - 1; ++k) {
      EXPECT_FLOAT_EQ(seam.colsp[ne - 1 - k], tc.factor * seam.colsp[ne - k]) << k;
      EXPECT_FLOAT_EQ(seam.colsp[last - (ne - 1 - k)], seam.colsp[ne - 1 - k]) << k;
    }
  }
}

TEST_F(Deconsip, StartsFromTheGeometricMeanAndTakesTheFixedRegionsOneAfterAnother) {
  double lnsum = 0;
  for (int i = 0; i < line.s.mdata; ++i) lnsum += std::log(line.s.ares[static_cast<size_t>(i)]);
  const double rho0 = std::exp(lnsum / line.s.mdata);

  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(seam.reached, 1);
  EXPECT_NEAR(seam.sumrt, rho0, 1e-3 * rho0);

  // Two regions over the upper half of the first layer (0 .. 0.25 unit
  // spacings) along the whole line: every block of layer 1 is half inside.
  SurveyData& s = line.s;
  const float u = s.unitspac, x0 = s.xfirst - 1000 * u, x1 = s.xfirst + 1000 * u, z = 0.25f * u;
  s.nregions = 2;
  s.regx = {x0, x1, x1, x0, x0, x1, x1, x0};
  s.regz = {0, 0, z, z, 0, 0, z, z};
  s.regnvert = {4, 4};
  s.regres = {10.0f, 1000.0f};
  s.regweight = {5.0f, 3.0f};
  invset.incrm = 2;
  seam = SeamRecord{};
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(seam.reached, 1);
  const double first = std::exp(0.5 * std::log(rho0) + 0.5 * std::log(10.0));
  const double both = std::exp(0.5 * std::log(first) + 0.5 * std::log(1000.0));
  const double w = 0.5 * (0.5 * (1 + 5) + 3);
  const int layer1 = line.g.nblay[0];
  for (int b = 0; b < line.g.nblocks; ++b) {
    SCOPED_TRACE(b);
    if (b < layer1) {
      EXPECT_NEAR(seam.model[static_cast<size_t>(b)], both, 1e-3 * both);
      EXPECT_NEAR(seam.blockweight[static_cast<size_t>(b)], w, 1e-4);
    } else {
      EXPECT_NEAR(seam.model[static_cast<size_t>(b)], rho0, 1e-3 * rho0);
      EXPECT_FLOAT_EQ(seam.blockweight[static_cast<size_t>(b)], 1.0f);
    }
  }
}

TEST(DeconsipStorage, KeepsEverythingInMemoryOnlyWithAFixedJacobianAndGoesOutOfCoreBelowTheNormalEquations) {
  const StorageSizes s = storagesizes(24, 60, 48);
  // In this driver's terms: A everything, its J the Jacobian and vectors
  // (s.C here), its C the normal equations and vectors (s.B here).
  ASSERT_EQ(s.A, 8 * (60 * 61 / 2 + 1) + 64 * 24 + 4 * 24 * 60 + 4 * 48);
  ASSERT_EQ(s.C, 64 * 24 + 4 * 24 * 60 + 4 * 48);
  ASSERT_EQ(s.B, 8 * (60 * 61 / 2 + 1) + 64 * 24 + 4 * 48);
  const int64_t jac = 4 * 24 * 60;
  struct Case {
    int64_t freebytes;
    int jacobcalc, dataconstr;
    int level;
  };
  const Case cases[] = {
      {s.A + 1, 0, 0, 1},
      {s.A + 1, 1, 0, 2},
      {s.A + jac - 1, 0, 1, 2},  // the robust constraint wants one more Jacobian
      {s.A + jac, 0, 1, 1},
      {s.A, 0, 0, 2},
      {s.B, 0, 0, 3},
      {s.B - 1, 0, 0, 5},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.freebytes << " " << tc.jacobcalc << " " << tc.dataconstr);
    StorageCommits c;
    c.normeq = [] { return true; };
    c.jacobian = [] { return true; };
    c.dropnormeq = [] {};
    EXPECT_EQ(choosestorage(DriverKind::sip, tc.freebytes, s, tc.jacobcalc, tc.dataconstr, 3, c).level, tc.level);
  }
}

TEST_F(Deconsip, LevelFiveEndsTheRunWithItsMessage) {
  memlimit = 1;  // nothing left for the normal equations
  EXPECT_EQ(deconsip(batchcall()), 1);
  EXPECT_EQ(seam.reached, 0);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text, "Insufficient memory to use this option.");
  EXPECT_EQ(boxes().back().caption, "Message");
}

TEST_F(Deconsip, TheCleanupDropsTheSecondJacobianAndTellsTheRunIsOver) {
  // In front: the status line.
  hl::setforeground(main);
  EXPECT_EQ(deconsip(batchcall()), 1);
  EXPECT_STREQ(currentstatustext(), "Inversion Completed");
  EXPECT_FALSE(std::filesystem::exists(work.file("gradnew.dat")));
  EXPECT_EQ(resultfile, "");  // no iteration was completed
  EXPECT_FALSE(progressvisible());

  // Behind another window: the message dialog for 4400 ms.
  hl::setforeground(nullptr);
  hl::usefakeclock(1000);
  hl::cleartranscript();
  const uint32_t start = plat::tickcount();
  EXPECT_EQ(deconsip(batchcall()), 1);
  const auto shown = hl::entries(plat::EventKind::dialog);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, kMesspDiaBox);
  EXPECT_EQ(msgline2, "Inversion of data set completed.");
  EXPECT_GE(plat::tickcount() - start, 4400u);
  EXPECT_EQ(messpdelay, 2100);
}

TEST_F(Deconsip, EveryFailingAllocationIsReportedAndLeavesNothingBehind) {
  const uint64_t live = plat::workbyteslive();
  const long before = plat::workalloccount();
  EXPECT_EQ(deconsip(batchcall()), 1);
  const long total = plat::workalloccount() - before;
  ASSERT_GT(total, 10);
  // The set-up's own arrays come first, then those of the starting model
  // and the first linearisation (a sample of these: each run models).
  std::vector<long> failing;
  for (long n = 0; n < std::min(total, 40L); ++n) failing.push_back(n);
  for (long n = 40; n < total; n += std::max(1L, (total - 40) / 12)) failing.push_back(n);
  for (const long n : failing) {
    SCOPED_TRACE(n);
    hl::cleartranscript();
    seam = SeamRecord{};
    plat::failonealloc(n);
    deconsip(batchcall());
    plat::failonealloc(-1);
    EXPECT_EQ(plat::workbyteslive(), live);
    // An allocation the run can do without (a lower storage level) lets it
    // go on; every other one is reported, in a box or (batch modelling) on
    // the status line.
    if (seam.reached == 0)
      EXPECT_FALSE(boxes().empty() && hl::entries(plat::EventKind::status).empty());
  }
}

}  // namespace
