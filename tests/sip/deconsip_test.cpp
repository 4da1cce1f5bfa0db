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
#include "forward/calresisfem.h"
#include "invert/runmodelling.h"
#include "invert/drivertestutil.h"
#include "invert/resultsscan.h"
#include "invert/startmodel.h"
#include "invert/supportmodel.h"
#include "lsq/messages.h"
#include "lsq/packed.h"
#include "sip/deconsip.h"
#include "sip/deconsiptestutil.h"
#include "data/servicestestutil.h"

namespace {

using drivertest::DriverTest;
using drivertest::filesin;
namespace hl = plat::headless;

using Deconsip = deconsiptest::DeconsipTest;
using deconsiptest::SeamRecord;

// Cancel ends the run before anything ran: no file, and no notice that
// would tell of an inversion, in front of the main window or behind it.
TEST_F(Deconsip, OffersTheDataFilesNameUnderItsOwnTitleAndCancelEndsTheRun) {
  const char* cases[][2] = {{"a.b.dat", "a.b.INV"}, {"plainname", "plainname.INV"}};
  for (bool infront : {true, false}) {
    for (const auto& tc : cases) {
      SCOPED_TRACE(testing::Message() << tc[0] << (infront ? " in front" : " behind"));
      hl::setforeground(infront ? main : nullptr);
      hl::cleartranscript();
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
      for (const std::string& text : hl::texts(plat::EventKind::status))
        for (const char* notice : {"Inversion Completed", "Inversion terminated by user!", "Inversion ended by an error."})
          EXPECT_NE(text.rfind(notice, 0), 0u) << text;
      EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty()) << hl::transcripttext();
    }
  }
  hl::setforeground(main);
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
  const std::string toolong = out.file(std::string(300, 'r').append(".inv"));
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
  // Given up after "Try again": nothing ran, and nothing says it completed.
  for (const std::string& line : hl::texts(plat::EventKind::status))
    EXPECT_EQ(line.rfind("Inversion Completed", 0), std::string::npos) << line;
  EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty()) << hl::transcripttext();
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

// The results file is chosen (and written only by the data part, which
// this run does not reach).
TEST_F(Deconsip, WithoutElectrodesTheRunEndsOnceTheFileIsChosen) {
  line.s.iss = 0;
  EXPECT_EQ(deconsip(batchcall()), 0);
  EXPECT_FALSE(std::filesystem::exists(out.file("job.inv")));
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
    double l1 = 0;
    for (int i = 0; i < line.s.mdata; ++i) {
      const size_t at = static_cast<size_t>(i);
      EXPECT_FLOAT_EQ(seam.weights[at], 1.0f / (shift + std::fabs(line.s.ares[at])));
      // The modelled resistances of the starting model against the
      // measured ones, as ln of their ratio.
      ASSERT_GT(seam.calc[at], 0.0f);
      l1 += std::fabs(std::log(static_cast<double>(line.s.ares[at]) / seam.calc[at]));
    }
    EXPECT_NEAR(seam.rmslog, l1 / line.s.mdata, 1e-5 * l1 / line.s.mdata);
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
    // The largest separation: 2a (Wenner) or a (pole-pole) of the last
    // datum, whose spacing is 3.
    EXPECT_EQ(seam.sepmax, tc.earray == kWenner ? 6 : 3);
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
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  // In front: the status line.
  hl::setforeground(main);
  EXPECT_EQ(deconsip(batchcall()), 1);
  EXPECT_STREQ(currentstatustext(), "Inversion Completed");
  EXPECT_FALSE(std::filesystem::exists(work.file("gradnew.dat")));
  EXPECT_EQ(resultfile, "");  // no iteration was completed
  EXPECT_FALSE(progressvisible());

  // From the menus (no batch job) the line stays in view with Quit and Next.
  hl::answerfiledialog(out.file("menus.inv"));
  EXPECT_EQ(deconsip(call()), 1);
  EXPECT_STREQ(currentstatustext(), "Inversion Completed");
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd}) EXPECT_TRUE(plat::iswindowvisible(p->wnd));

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

TEST_F(Deconsip, EveryFailingAllocationIsReportedAndLeavesNothingBehind) { failingallocations(); }

}  // namespace

namespace {

// The normal equations and right-hand side of the first linearisation,
// formed here from the Jacobian the run left in its file: at levels 1 and 2
// from memory, at level 3 out of core and loaded back. The robust data
// constraint of ln rho_a data leaves them unweighted: the first misfit
// measures the data in L2.
TEST_F(Deconsip, FirstNormalEquationsAndRightHandSideAreJtJAndJtrAtLevelsOneToThree) {
  invset.robustmodel = 0;
  readfiles = true;
  const int m = line.s.mdata, n = line.g.nblocks;
  struct Case {
    int level, jactype, dataconstr;
  };
  for (const Case tc : {Case{1, 0, 0}, Case{2, 1, 0}, Case{3, 1, 0}, Case{2, 1, 1}}) {
    SCOPED_TRACE(std::to_string(tc.level) + (tc.dataconstr ? " robust" : ""));
    invset.dataconstr = tc.dataconstr;
    invset.jactype = tc.jactype;
    memlimit = int64_t{1} << 32;
    seam = SeamRecord{};
    DriverRun run(DriverKind::sip, batchcall());
    driverentry(run);
    ASSERT_EQ(sipsetup(run), kOk);
    if (tc.level == 3) {
      // Free memory of exactly the normal equations and data vectors once
      // the plotting positions (2 m + 2 n floats) are committed.
      memlimit = memused + 4 * (2 * m + 2 * n) + storagesizes(m, n, 2 * m).B;
    }
    ASSERT_EQ(sipstart(run), kOk);
    record(run);
    driverexit(run);
    ASSERT_EQ(seam.lsqmethod, tc.level);
    const std::vector<float>& J = seam.jacobian;
    ASSERT_EQ(J.size(), static_cast<size_t>(m) * static_cast<size_t>(n));
    auto jac = [&](int b, int i) { return static_cast<double>(J[static_cast<size_t>(b) * m + i]); };
    ASSERT_EQ(seam.hessian.size(), static_cast<size_t>(n) * (n + 1) / 2);
    ASSERT_GE(seam.normeq.size(), seam.hessian.size());
    for (int b = 1; b <= n; ++b)
      for (int k = b; k <= n; ++k) {
        double e = 0;
        for (int i = 0; i < m; ++i) e += jac(b - 1, i) * jac(k - 1, i);
        const size_t p = static_cast<size_t>(packedupper(b, k, n));
        EXPECT_NEAR(seam.hessian[p], e, 1e-4 * std::fabs(e) + 1e-9) << b << "," << k;
        EXPECT_EQ(seam.normeq[p], seam.hessian[p]) << b << "," << k;
      }
    for (int b = 0; b < n; ++b) {
      double g = 0, size = 0;
      for (int i = 0; i < m; ++i) {
        const double r = std::log(static_cast<double>(line.s.ares[static_cast<size_t>(i)]) / seam.calc[static_cast<size_t>(i)]);
        g += jac(b, i) * r;
        size += std::fabs(jac(b, i) * r);
      }
      EXPECT_NEAR(seam.rhs[static_cast<size_t>(b)], g, 1e-5 * size + 1e-9) << b;
    }
  }
}

}  // namespace

namespace {

// At storage level 1 the normal equations or the Jacobian of the first
// linearisation that cannot be had (the first and the second allocation
// after the first Jacobian's modelling) is named in its own box; the run
// ends with nothing allocated.
TEST_F(Deconsip, LevelOneNamesTheMissingJacobianOrNormalEquations) {
  invset.dataconstr = 0;
  invset.robustmodel = 0;
  invset.jactype = 0;
  memlimit = int64_t{1} << 32;
  const std::pair<long, const char*> cases[] = {{0, "a NULL"}, {1, "gr NULL"}};
  for (const auto& [after, box] : cases) {
    SCOPED_TRACE(box);
    hl::cleartranscript();
    seam = SeamRecord{};
    const uint64_t live = plat::workbyteslive();
    const long fail = after;
    forwardhook = [fail](FwdCall& f) {
      const int rc = calresisfem(f);
      if (f.jacreq == 1) plat::failonealloc(fail);
      return rc;
    };
    deconsip(batchcall());
    forwardhook = nullptr;
    plat::failonealloc(-1);
    EXPECT_EQ(plat::workbyteslive(), live);
    EXPECT_EQ(seam.reached, 0);
    EXPECT_EQ(hl::texts(plat::EventKind::messagebox), std::vector<std::string>{box}) << hl::transcripttext();
  }
}

// The first Jacobian of a surface line from the support files (where they
// serve: invert/startstage_test.cpp); their failures end the run or fall
// back to forward modelling as their result says.
TEST_F(Deconsip, TheFirstJacobianComesFromTheSupportFilesWhereTheyServe) {
  struct Case {
    const char* what;
    int maxelec;        // electrodes of the support file (the line has 14)
    bool missing;       // no support file at all
    int levels;         // 1: one level holds every spacing, so the data do not fit the tables
    bool halfspace;     // the half-space Jacobian was computed
    bool reached;       // the run went on to its stages
    const char* box;    // the first message box, nullptr for none
  };
  const Case cases[] = {
      {"a Wenner line", 14, false, 3, true, true, nullptr},
      {"too few electrodes in the file (3)", 12, false, 3, true, true, "Too many electrodes 14."},
      {"no file (1 when counting)", 14, true, 3, false, false, "Error in opening partial derivative file"},
      {"data that do not fit the tables (2)", 14, false, 1, false, false, "There appears to be an error"},
  };
  ModelGeometry deep;
  std::vector<float> sens(2 * 24 * 13, 0.0f);
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    const std::string pdfile = drivertest::supportmodel(deep, work.path(), tc.maxelec);
    SurveyData& s = line.s;
    // The line's three levels (spacings 1, 2 and 3), or all in one.
    s.nlevels = tc.levels;
    s.levcount[0] = tc.levels == 1 ? 24 : 11, s.levcount[1] = 8, s.levcount[2] = 5;
    invset.incrm = 0;
    InversionRun c = batchcall();
    c.model = &deep;
    c.pdfile = tc.missing ? work.file("gradmissing.10") : pdfile;
    c.usesupport = 1;
    c.blocksens = sens.data();
    hl::cleartranscript();
    seam = SeamRecord{};
    readfiles = tc.reached;
    deconsip(c);
    EXPECT_EQ(seam.reached, tc.reached ? 1 : 0);
    const std::vector<std::string> status = hl::texts(plat::EventKind::status);
    EXPECT_EQ(std::find(status.begin(), status.end(), "Calculating Jacobian matrix") != status.end(), tc.halfspace);
    if (tc.box) {
      ASSERT_FALSE(boxes().empty());
      EXPECT_EQ(boxes()[0].text.rfind(tc.box, 0), 0u) << boxes()[0].text;
    } else {
      EXPECT_TRUE(boxes().empty());
    }
    if (tc.reached) {
      EXPECT_EQ(seam.jacobian.size(), static_cast<size_t>(s.mdata) * 24 * 13);
      EXPECT_FALSE(seam.hessian.empty());
    }
  }
}

}  // namespace

namespace {

TEST_F(Deconsip, TheDataPartOfASurfaceLineReadsBackWithItsStartingMisfit) {
  EXPECT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(seam.reached, 1);
  // The run ended without a block: its data part never reached the name.
  EXPECT_FALSE(plat::fileexists(out.file("job.inv").c_str()));
  const std::string text = seam.datapart;
  const resultsscan::Scan s = resultsscan::scan(std::vector<unsigned char>(text.begin(), text.end()));
  EXPECT_EQ(s.title, "Driver test line");
  EXPECT_EQ(s.mdata, line.s.mdata);
  ASSERT_EQ(s.obs.size(), static_cast<size_t>(line.s.mdata));
  for (size_t i = 0; i < s.obs.size(); ++i) EXPECT_FLOAT_EQ(s.obs[i], line.s.ares[i]) << i;
  EXPECT_EQ(s.cylflag, 0);
  EXPECT_TRUE(s.results);
  EXPECT_EQ(s.nlayers, line.g.nlayers);
  EXPECT_EQ(s.nblocks, line.g.nblocks);
  // The initial misfit line: the percent of the misfit the stages start from.
  const size_t at = text.find("INITIAL RMS ERROR");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stof(text.substr(text.find('\n', at) + 1)), 100.0f * seam.rmslog, 0.006f);
}

}  // namespace
