// The IP stage of kalvrn7: the starting chargeability, the IP Jacobian
// against finite differences of the apparent chargeability, and whole runs
// of kalvrn7 (called directly: the dispatch sends single-series IP data to
// kalvrn8) on the synthetic line with a chargeable body: the misfit falling
// over the stage with its IP blocks after the resistivity blocks, the
// iteration limits, the Next key, the shortened step, a failed solve and a
// failed IP block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "forward/fdmodeltest.h"
#include "invert/drivertestutil.h"
#include "invert/ipstage.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "invert/kalvrn7runfixture.h"
#include "invert/resultstestutil.h"
#include "settings/questions.h"
#include "lsq/messages.h"
#include "lsq/workfiles.h"

namespace {

// ---- the starting chargeability ---------------------------------------------------------------
TEST(IpStartValue, IsTheMeanOfTheValuesTakenInWholeNumbers) {
  struct Case {
    std::vector<float> values;
    float start;
  };
  const std::vector<Case> cases = {
      {{0.035f, 0.002f, 0.9f, 0.99f}, 0.0f},  // chargeabilities in V/V are all below 1
      {{1.5f, 2.5f, 0.7f}, 1.0f},             // sums 1, 3, 3; 3 / 3
      {{2.9f, 2.9f}, 2.0f},                   // sums 2, 4; 4 / 2
      {{5.0f, 0.5f, 0.5f, 0.5f}, 1.0f},       // the halves are lost one by one: 5 / 4
      {{-3.0f, 1.0f}, 0.0f},                  // a negative mean starts at 0
      {{}, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ipstartvalue(static_cast<int>(c.values.size()), c.values.data()), c.start)
        << c.values.size() << " values";
}

// ---- the IP Jacobian --------------------------------------------------------------------------
class IpStageJacobian : public drivertest::DriverTest {};

TEST_F(IpStageJacobian, FollowsTheFiniteDifferenceOfTheApparentChargeabilityToFirstOrder) {
  InversionRun c = call();
  c.batchjobs = 2;  // the results file is named; nobody is asked
  resultfile = out.file("ip.inv");
  DriverRun run(DriverKind::resistivity, c);
  driverentry(run);
  ASSERT_EQ(driversetup(run), kOk);
  findsepmax(run);
  const int n = run.nblocks, m = run.mdata;
  const size_t sn = static_cast<size_t>(n), sm = static_cast<size_t>(m);

  // 100 ohm.m over 20 ohm.m, chargeabilities of 3 to 5 percent.
  std::vector<float> rho(sn), charge(sn);
  for (size_t b = 0; b < sn; ++b) {
    rho[b] = b < 4 ? 100.0f : 20.0f;
    charge[b] = 0.03f + 0.01f * static_cast<float>(b % 3);
  }
  auto modelled = [&](const std::vector<float>& blocks) {
    std::vector<float> v(sm);
    std::vector<float> b = blocks;
    int jacreq = 0;
    EXPECT_EQ(modelblocks(run, b.data(), jacreq, v.data()), 0);
    return v;
  };
  auto effective = [&](const std::vector<float>& m8) {
    std::vector<float> e(sn);
    for (size_t b = 0; b < sn; ++b) e[b] = rho[b] / (1.0f - m8[b]);
    return modelled(e);
  };
  const std::vector<float> appres = modelled(rho), appresip = effective(charge);

  const float dlog = 0.02f, dm = 0.01f;
  double worst = 0;
  for (const int j : {1, n / 2, n - 2}) {
    const size_t sj = static_cast<size_t>(j);
    // The resistivity Jacobian column of block j: d ln rho_a / d ln rho_j.
    std::vector<float> up = rho, down = rho;
    up[sj] *= std::exp(dlog);
    down[sj] *= std::exp(-dlog);
    const std::vector<float> aup = modelled(up), adown = modelled(down);
    std::vector<float> column(sm);
    for (size_t i = 0; i < sm; ++i)
      column[i] = static_cast<float>((std::log(double{aup[i]}) - std::log(double{adown[i]})) / (2.0 * dlog));
    ipjacobian(1, m, column.data(), appres.data(), appresip.data());

    // d m_a / d m_j from m_a = 1 - rho_a / rho_a,ip modelled twice.
    std::vector<float> mup = charge, mdown = charge;
    mup[sj] += dm;
    mdown[sj] -= dm;
    const std::vector<float> ipup = effective(mup), ipdown = effective(mdown);
    double largest = 0;
    std::vector<double> fd(sm);
    for (size_t i = 0; i < sm; ++i) {
      fd[i] = (double{appres[i]} / ipdown[i] - double{appres[i]} / ipup[i]) / (2.0 * dm);
      largest = std::max(largest, std::fabs(fd[i]));
    }
    ASSERT_GT(largest, 0.01) << "block " << j << " has no sensitivity";
    // The factor is first order in the chargeabilities (here at most 6 %,
    // the apparent ones about as large): the element may differ from the
    // exact derivative by about m_a + m_j of itself. Bound: 15 % of the
    // element plus 0.5 % of the column's largest (finite-difference noise of
    // the single-precision modelling).
    for (size_t i = 0; i < sm; ++i) {
      const double diff = std::fabs(column[i] - fd[i]);
      EXPECT_LE(diff, 0.15 * std::fabs(fd[i]) + 0.005 * largest)
          << "block " << j << " datum " << i << ": " << column[i] << " against " << fd[i];
      worst = std::max(worst, diff / (std::fabs(fd[i]) + 0.005 * largest));
    }
  }
  RecordProperty("worst relative difference", std::to_string(worst));

  // With one chargeability c in every block the effective model is the
  // resistivity model scaled by 1 / (1 - c), so the factor is (1 - c)^2
  // exactly, for every datum.
  const float c8 = 0.05f;
  const std::vector<float> scaled = effective(std::vector<float>(sn, c8));
  std::vector<float> ones(sm, 1.0f);
  ipjacobian(1, m, ones.data(), appres.data(), scaled.data());
  for (size_t i = 0; i < sm; ++i) EXPECT_NEAR(ones[i], (1.0f - c8) * (1.0f - c8), 2e-5f) << "datum " << i;
  driverexit(run);
}

// ---- the reciprocal geometric factors of the start ---------------------------------------------
class IpStageStart : public drivertest::DriverTest {};

TEST_F(IpStageStart, LeavesTheReciprocalGeometricFactorsOfTheDipoleDipoleData) {
  // Dipole-dipole data of spacings 1 and 2 and n 1 to 4 with chargeabilities.
  line.head("Dipole-dipole IP line", kDipoleDipole, 2.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 2; ++a)
    for (int n = 1; n <= 4; ++n)
      for (int first = 1; first + (n + 2) * a <= 14 && first <= 3; ++first)
        data.push_back({first, a, static_cast<float>(n), {60.0f + static_cast<float>(first + a + n)}});
  line.standard(data);
  line.s.iptype = 1;
  line.s.ipflag = 1;
  for (size_t i = 0; i < data.size(); ++i) line.s.ipdata[i] = 0.01f + 0.002f * static_cast<float>(i % 5);
  invset.niter = 0;  // the start of the stage only
  invset.incrm = 2;  // the line's own layers: the first Jacobian is modelled
  invset.checkres = 0;
  InversionRun c = call();
  c.batchjobs = 2;
  resultfile = out.file("ipstart.inv");
  DriverRun run(DriverKind::resistivity, c);
  driverentry(run);
  ASSERT_EQ(driversetup(run), kOk) << plat::headless::transcripttext();
  ASSERT_EQ(startstage(run), kOk) << plat::headless::transcripttext();
  ipstage(run);
  EXPECT_EQ(run.road, kRoadEnd) << plat::headless::transcripttext();
  const size_t m = data.size();
  ASSERT_GE(run.a.ipinvgeofac.size(), m + 1);
  for (size_t i = 0; i < m; ++i) {
    // C2, C1, P1, P2 at E, E + a, E + (n + 1) a, E + (n + 2) a (unit
    // spacings): K = 2 pi / (1/C1P1 - 1/C1P2 - 1/C2P1 + 1/C2P2).
    const double e = data[i].first, a = data[i].spacing, n = data[i].n;
    const double c2 = e, c1 = e + a, p1 = e + (n + 1) * a, p2 = e + (n + 2) * a;
    const double k = 2.0 * std::numbers::pi / (1 / (p1 - c1) - 1 / (p2 - c1) - 1 / (p1 - c2) + 1 / (p2 - c2));
    EXPECT_NEAR(run.a.ipinvgeofac[i], 1.0 / k, 1e-6 / k) << "datum " << i << " a " << a << " n " << n;
  }
  driverexit(run);
}

}  // namespace

// ---- whole runs ---------------------------------------------------------------------------------
namespace frametest {
namespace {

constexpr const char* kIpSolveText = "Solving IP least-squares equation.";

// Status lines shown so far that begin with text.
size_t statuslines(const std::string& text) {
  size_t count = 0;
  for (const std::string& line : hl::texts(plat::EventKind::status))
    if (line.compare(0, text.size(), text) == 0) ++count;
  return count;
}

class Kalvrn7IpStage : public Kalvrn7Run {
 protected:
  void SetUp() override {
    Kalvrn7Run::SetUp();
    ASSERT_NO_FATAL_FAILURE(readline(true));
    // The program's defaults, which the stage changes.
    ASSERT_EQ(invset.iptransform, 1);
    ASSERT_FLOAT_EQ(invset.ipdamp, 0.15f);
    invset.niter = 3;
    hookstage(nullptr);
  }
  void TearDown() override {
    forwardhook = nullptr;
    Kalvrn7Run::TearDown();
  }

  // kalvrn7 on the line, the results file named in the save dialog, the
  // question at the iteration limit answered with no more iterations.
  resultsscan::Scan run(const std::string& results) {
    answernomoreiterations();
    return invertwith(DriverChoice::kalvrn7, results);
  }

  // The modelling, counting the calls of the IP stage (the only one that
  // sets the linear transform) and handing the k-th of them (from 1) to
  // after, once modelled.
  void hookstage(std::function<void(int, FwdCall&)> after) {
    stagecalls = 0;
    forwardhook = [this, after](FwdCall& f) {
      const int rc = invset.usefem ? calresisfem(f) : calresis(f);
      if (invset.iptransform == 0) {
        ++stagecalls;
        if (after) after(stagecalls, f);
      }
      return rc;
    };
  }

  static std::vector<resultsscan::Block> ipblocks(const resultsscan::Scan& s) {
    std::vector<resultsscan::Block> ip;
    for (const resultsscan::Block& b : s.iterations)
      if (b.ipmodel) ip.push_back(b);
    return ip;
  }
  // RMS of the observed chargeabilities, mV/V: the misfit of the start, where
  // every block is at 0 and the model's apparent chargeabilities are 0.
  static double observedrms() {
    const SurveyData& s = survey;
    double sum = 0;
    for (int i = 0; i < s.mdata; ++i) sum += std::pow(1000.0 * s.ipdata[static_cast<size_t>(i)], 2);
    return std::sqrt(sum / s.mdata);
  }

  int stagecalls = 0;
};

TEST_F(Kalvrn7IpStage, MisfitFallsAndTheIpBlocksFollowTheResistivityBlocks) {
  invset.niter = 4;
  const std::string results = home.file("ip.inv");
  const resultsscan::Scan s = run(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 8u) << hl::transcripttext();
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(s.iterations[k].ipmodel, k >= 4) << k;
    // Every IP block is headed with the last resistivity iteration.
    EXPECT_EQ(s.iterations[k].number, k < 4 ? static_cast<int>(k) + 1 : 4) << k;
  }
  const std::vector<resultsscan::Block> ip = ipblocks(s);
  const double start = observedrms();
  // From 13.5 mV/V at the start to about 3 to 4: the later iterations, with
  // the damping falling to its floor, move it by a few tenths either way.
  for (const resultsscan::Block& b : ip) EXPECT_LT(b.misfit.at(0), 0.4 * start) << "start " << start;
  for (const float v : ip.back().model.at(0)) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 900.0f);
  }
  // The body's own blocks carry it: the largest chargeability is at least
  // the largest observed value (mV/V).
  double observedmax = 0;
  for (int i = 0; i < survey.mdata; ++i)
    observedmax = std::max(observedmax, 1000.0 * survey.ipdata[static_cast<size_t>(i)]);
  EXPECT_GT(*std::max_element(ip.back().model[0].begin(), ip.back().model[0].end()), observedmax);

  // The trailer follows the IP blocks.
  const std::string rest = resultstest::filetext(results).substr(s.restat);
  EXPECT_NE(rest.find("INITIAL DAMPING FACTOR"), std::string::npos) << rest.substr(0, 200);
  // The stage's settings stay for the rest of the program run.
  EXPECT_FLOAT_EQ(invset.ipdamp, 1.0f);
  EXPECT_EQ(invset.iptransform, 0);
  // The IP Jacobian stays in the buffer folder: the resistivity Jacobian
  // with the entries of each datum scaled alike by (rho_a / rho_a,ip)^2,
  // which is below 1 for positive chargeabilities.
  const std::string jacfile = mainframe.workfiles.jacfile;
  const std::string ipjac = jacfile.substr(0, jacfile.size() - 2) + "pp";
  const int m = survey.mdata;
  const std::vector<float> res = fdsurvey::readfloats(jacfile), ipj = fdsurvey::readfloats(ipjac);
  ASSERT_EQ(ipj.size(), res.size());
  ASSERT_EQ(res.size() % static_cast<size_t>(m), 0u);
  const size_t rows = res.size() / static_cast<size_t>(m);
  for (size_t i = 0; i < static_cast<size_t>(m); ++i) {
    double ratio = -1;
    for (size_t b = 0; b < rows; ++b) {
      const float r = res[b * static_cast<size_t>(m) + i];
      if (std::fabs(r) < 1e-3f) continue;
      const double q = ipj[b * static_cast<size_t>(m) + i] / static_cast<double>(r);
      if (ratio < 0) ratio = q;
      EXPECT_NEAR(q, ratio, 1e-5) << "datum " << i << " block " << b;
    }
    EXPECT_GT(ratio, 0.8) << "datum " << i;
    EXPECT_LE(ratio, 1.0) << "datum " << i;
  }
}

TEST_F(Kalvrn7IpStage, WithoutIterationsTheStartIsModelledAndNoBlockWritten) {
  invset.niter = 0;
  std::vector<float> startblocks;
  hookstage([&](int, FwdCall& f) { startblocks.assign(f.blockres, f.blockres + f.nblocks); });
  const std::string results = home.file("none.inv");
  run(results);
  // Without an iteration nothing reaches the results name.
  EXPECT_FALSE(std::filesystem::exists(results));
  EXPECT_EQ(resultstest::waitingfile(results), "");
  EXPECT_EQ(stagecalls, 1);
  EXPECT_EQ(statuslines(kIpSolveText), 0u);
  // Every block starts at a chargeability of 0: the effective model is the
  // homogeneous starting model, the geometric mean of the apparent
  // resistivities (a chargeability of 0.01 would raise it by 1 %).
  double logsum = 0;
  for (int i = 0; i < survey.mdata; ++i) logsum += std::log(double{survey.ares[static_cast<size_t>(i)]});
  const double mean = std::exp(logsum / survey.mdata);
  ASSERT_FALSE(startblocks.empty());
  for (const float v : startblocks) EXPECT_NEAR(v, mean, 1e-4 * mean);
  EXPECT_FLOAT_EQ(invset.ipdamp, 1.0f);
  EXPECT_EQ(invset.iptransform, 0);
}

TEST_F(Kalvrn7IpStage, FortyIterationsAskedStopAfterThirty) {
  // The resistivity iterations end after the second at the convergence
  // question; the stage then runs to its own limit.
  invset.niter = 40;
  invset.convlimit = 100.0f;
  hl::answermessagebox(plat::kIdNo);
  const resultsscan::Scan s = run(home.file("forty.inv"));
  ASSERT_TRUE(s.ok) << s.error;
  const std::vector<resultsscan::Block> ip = ipblocks(s);
  ASSERT_EQ(s.iterations.size() - ip.size(), 2u) << hl::transcripttext();
  EXPECT_EQ(ip.size(), 30u);
  for (const resultsscan::Block& b : ip) EXPECT_EQ(b.number, 2);
  EXPECT_EQ(statuslines(kIpSolveText), 30u);
}

TEST_F(Kalvrn7IpStage, NextDuringTheResistivityIterationsGivesOneIpIterationWithoutBlock) {
  bool pressed = false;
  forwardhook = [&](FwdCall& f) {
    if (!pressed) plat::postmessage(w, plat::kMsgChar, 'N', 0);
    pressed = true;
    return calresis(f);
  };
  const std::string results = home.file("next.inv");
  const resultsscan::Scan s = run(results);
  ASSERT_TRUE(s.ok) << s.error;
  ASSERT_EQ(s.iterations.size(), 1u) << hl::transcripttext();
  EXPECT_FALSE(s.iterations[0].ipmodel);
  EXPECT_EQ(statuslines(kIpSolveText), 1u);
  const std::string rest = resultstest::filetext(results).substr(s.restat);
  EXPECT_NE(rest.find("INITIAL DAMPING FACTOR"), std::string::npos);
}

TEST_F(Kalvrn7IpStage, AStepThatRaisesTheMisfitIsShortenedOnceAndStands) {
  invset.niter = 1;
  const resultsscan::Scan full = run(home.file("full.inv"));
  ASSERT_TRUE(full.ok) << full.error;
  ASSERT_EQ(ipblocks(full).size(), 1u);
  const std::vector<float> step = ipblocks(full)[0].model.at(0);
  EXPECT_EQ(statuslines("Iteration 1  RMS error"), 0u);

  // The same run, the modelling of the step made to give apparent
  // chargeabilities of -1; the shortened step is modelled as it is.
  hl::cleartranscript();
  invset.iptransform = 1;  // as the program starts, so that the hook knows the stage again
  hookstage([](int k, FwdCall& f) {
    if (k == 2)
      for (int i = 0; i < f.mdata; ++i) f.appres[i] *= 0.5f;
  });
  const resultsscan::Scan shortened = run(home.file("short.inv"));
  ASSERT_TRUE(shortened.ok) << shortened.error;
  EXPECT_EQ(stagecalls, 3);
  ASSERT_EQ(ipblocks(shortened).size(), 1u);
  const std::vector<float> shorter = ipblocks(shortened)[0].model.at(0);
  ASSERT_EQ(shorter.size(), step.size());
  // From a start of 0 every block took the change kept within 0 .. 900 mV/V;
  // none reached 900, so the shortened ones are 0.381966 of it (to the
  // printed precision).
  int moved = 0;
  for (size_t b = 0; b < step.size(); ++b) {
    ASSERT_LT(step[b], 900.0f);
    EXPECT_NEAR(shorter[b], 0.381966f * step[b], 0.006f) << "block " << b;
    if (step[b] > 1.0f) ++moved;
  }
  EXPECT_GT(moved, 0);
  EXPECT_EQ(statuslines("Iteration 1  RMS error"), 1u);
}

TEST_F(Kalvrn7IpStage, AFailedSolveEndsTheRunWithoutTrailer) {
  // A Jacobian value that is not a number (planted in the Jacobian file the
  // IP Jacobian is made from) leaves the IP normal equations unsolvable.
  hookstage([](int k, FwdCall& f) {
    if (k != 1) return;
    std::FILE* jac = std::fopen(f.jacpath, "r+b");
    ASSERT_NE(jac, nullptr) << f.jacpath;
    const float nan = std::nanf("");
    std::fwrite(&nan, sizeof nan, 1, jac);
    std::fclose(jac);
  });
  const std::string results = home.file("failed.inv");
  const resultsscan::Scan s = run(results);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(ipblocks(s).empty());
  EXPECT_EQ(s.iterations.size(), 3u);
  EXPECT_EQ(s.rest, 0u) << resultstest::filetext(results).substr(s.restat, 200);
  const std::vector<plat::TranscriptEntry> shown = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(shown.size(), 1u) << hl::transcripttext();
  char text[kLsqMessageSize];
  msglsqerrtext(text, sizeof text);
  EXPECT_EQ(shown[0].text, text);
  EXPECT_EQ(shown[0].caption, "Error Message");
  EXPECT_NE(hl::transcripttext().find("Inversion ended by an error."), std::string::npos);
}

TEST_F(Kalvrn7IpStage, AnIpBlockThatCannotBeWrittenLetsTheStageGoOn) {
  const std::string results = home.file("blocked.inv"), aside = home.file("blocked.kept");
  // From the start of the stage a folder stands where the results file was.
  hookstage([&](int k, FwdCall&) {
    if (k != 1) return;
    std::filesystem::rename(results, aside);
    std::filesystem::create_directory(results);
  });
  run(results);
  std::filesystem::remove(results);
  std::filesystem::rename(aside, results);
  const resultsscan::Scan s = resultsscan::scanfile(results);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.iterations.size(), 3u);
  EXPECT_TRUE(ipblocks(s).empty());
  EXPECT_EQ(statuslines(kIpSolveText), 3u);
}

}  // namespace
}  // namespace frametest
