// deconsip's IP stage on small synthetic data: the set-up and start of the
// driver run as usual, then the test puts a known resistivity model in place
// (with its modelled values and Jacobian, as the resistivity stage leaves
// them), models IP data of one chargeable block, and calls the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "forward/calresisfem.h"
#include "invert/ipparam.h"
#include "invert/resultsscan.h"
#include "invert/runmodelling.h"
#include "lsq/ipstage.h"
#include "lsq/workfiles.h"
#include "platform/system.h"
#include "platform/workerthreads.h"
#include "sip/cylfem.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/deconsiptestutil.h"
#include "settings/questions.h"
#include "sip/sipipstage.h"

namespace {

namespace hl = plat::headless;

enum class Kind { line, resistances, cylinder };

constexpr int kCylElectrodes = 8;
constexpr int kCylRings = 3;
// The chargeable block of the data and its chargeability.
constexpr int kChargeable = 5;
constexpr float kTrueChargeability = 0.05f;

// What the stage left, taken inside the run.
struct Outcome {
  int result = -1, road = -1, iterations = 0, calls = 0;
  float startpar = 0, misfit0 = 0;
  std::vector<float> iterrms, model, ipchg, ippar, saved, change;
  bool ipjacleft = true, iphessleft = true;
  std::string resultpath;
};

class SipIpStage : public deconsiptest::DeconsipTest {
 protected:
  void SetUp() override {
    DeconsipTest::SetUp();
    invset.dataconstr = 0;
    invset.robustmodel = 0;
    sipstages.stages = [this](DriverRun& run) {
      running = &run;
      forwardhook = nullptr;
      cylforwardhook = nullptr;
      prepare(run);
      installhooks();
      if (before) before(run);
      if (runstage) out.result = sipipstage(run);
      record(run);
      running = nullptr;
      forwardhook = nullptr;
      cylforwardhook = nullptr;
    };
  }
  void TearDown() override {
    forwardhook = nullptr;
    cylforwardhook = nullptr;
    DeconsipTest::TearDown();
  }

  void use(Kind k) {
    kind = k;
    SurveyData& s = line.s;
    if (k == Kind::cylinder) {
      line.head("Core", kWenner, 1.0f, 0.0f);
      std::vector<resultstest::StdDatum> data;
      for (int a = 1; a <= 2; ++a)
        for (int x = 1; x <= kCylElectrodes; x += a)
          data.push_back({x, a, 1, {-(20.0f + static_cast<float>(x + 3 * a))}});
      line.standard(data);
      s.iss = kCylElectrodes;
      s.cylflag = 1;
      s.cylradius = 1.0f;
      ModelGeometry& g = line.g;
      g.stride = 2 * kCylElectrodes + 1;
      g.nlayers = setmodelcyl(0.5f, 1.025f, g.xblockf.data(), g.stride, &g.nblocks, g.nblay.data(), kCylElectrodes,
                              g.zd.data(), kCylRings);
      blocksens.assign(2 * static_cast<size_t>(g.nblocks), 0.0f);
      invset.nodesper = 2;
      invset.invvariable = 0;
    } else {
      twelveline("IP line", 50.0f);
      invset.invvariable = k == Kind::resistances ? 1 : 0;
    }
    s.iptype = 1;
  }

  // The modelled values of model with the run's own modelling, unscaled
  // (cylinder: resistances as the modelling gives them).
  std::vector<float> modelled(DriverRun& run, const std::vector<float>& model, int jacreq) {
    std::vector<float> v(static_cast<size_t>(run.mdata));
    if (kind == Kind::cylinder) {
      EXPECT_EQ(cylmodelblocks(run, model.data(), jacreq, v.data()), 0);
    } else {
      EXPECT_EQ(modelblocks(run, model.data(), jacreq, v.data()), 0);
    }
    return v;
  }
  // Apparent chargeabilities 1 - dc / ip of the blocks' chargeabilities.
  std::vector<float> apparent(DriverRun& run, const std::vector<float>& dc, const std::vector<float>& chg) {
    std::vector<float> eff(truth.size());
    for (size_t j = 0; j < eff.size(); ++j) eff[j] = truth[j] / (1.0f - chg[j]);
    const std::vector<float> ip = modelled(run, eff, 0);
    std::vector<float> ma(dc.size());
    for (size_t i = 0; i < ma.size(); ++i) ma[i] = 1.0f - dc[i] / ip[i];
    return ma;
  }

  // The true resistivity model (the start's with one block doubled), its
  // values and Jacobian in the form the resistivity stage leaves them, and
  // IP data of one chargeable block.
  void prepare(DriverRun& run) {
    const int n = run.nblocks, m = run.mdata;
    truth.assign(run.a.model.data(), run.a.model.data() + n);
    truth[3] *= 2.0f;
    std::copy(truth.begin(), truth.end(), run.a.model.data());
    dc = modelled(run, truth, 0);
    const std::vector<float> withjac = modelled(run, truth, 1);
    std::copy(withjac.begin(), withjac.end(), run.a.calc.data());
    if (kind == Kind::cylinder) {
      std::vector<float> scratch(static_cast<size_t>(m));
      ASSERT_EQ(jacobscale(n, m, run.a.calc.data(), scratch.data(), run.call.jacfile.c_str(), run.a.datfac.data()), 0);
      if (run.set.invvariable == 0) { ASSERT_EQ(jacobunscale(n, m, run.a.calc.data(), run.call.jacfile.c_str()), 0); }
    }
    std::vector<float> chg(static_cast<size_t>(n), 0.0f);
    chg[kChargeable] = kTrueChargeability;
    observed = apparent(run, dc, chg);
    if (zeroip) std::fill(observed.begin(), observed.end(), 0.0f);
    std::copy(observed.begin(), observed.end(), run.call.data->ipdata.begin());
  }

  void record(DriverRun& run) {
    const size_t n = static_cast<size_t>(run.nblocks);
    out.road = run.road;
    out.iterations = run.ipiterations;
    out.startpar = run.ip.startpar;
    out.iterrms.assign(run.ip.iterrms.begin() + 1, run.ip.iterrms.begin() + 1 + run.ipiterations);
    out.model = copyof(run.a.model, n);
    out.ipchg = copyof(run.ip.ipchg, n);
    out.ippar = copyof(run.ip.ippar, n);
    out.saved = copyof(run.a.iprootsaved, n);
    out.change = copyof(run.a.ipchange, n);
    out.resultpath = run.resultpath;
    out.ipjacleft = plat::fileexists(run.ipjacfile.c_str());
    out.iphessleft = plat::fileexists(run.iphessfile.c_str());
    double sum = 0;
    const float start = out.startpar * out.startpar;
    for (const float v : observed) sum += (static_cast<double>(v) - start) * (static_cast<double>(v) - start);
    out.misfit0 = static_cast<float>(std::sqrt(sum / static_cast<double>(observed.size())));
  }

  // Every modelling of the stage (from its start on) goes through fn (block
  // resistivities in, the modelling's values out), counted in out.calls.
  void hookmodelling(std::function<void(const float* blocks, float* values)> fn) { watch = std::move(fn); }
  void installhooks() {
    if (!watch) return;
    const auto fn = watch;
    if (kind == Kind::cylinder) {
      cylforwardhook = [this, fn](const CylForward& c, const float* resist, float* appres) {
        const int rc = calresfemcyl(c, resist, appres);
        ++out.calls;
        if (fn) fn(resist, appres);
        return rc;
      };
    } else {
      forwardhook = [this, fn](FwdCall& c) {
        const int rc = calresisfem(c);
        ++out.calls;
        if (fn) fn(c.blockres, c.appres);
        return rc;
      };
    }
  }

  // A run whose results file is chosen in the save dialog.
  InversionRun interactive() {
    hl::answerfiledialog(DeconsipTest::out.file("run" + std::to_string(++runs) + ".inv"));
    return call();
  }

  std::vector<std::string> statuslines() const { return hl::texts(plat::EventKind::status); }
  bool shown(const std::string& text) const {
    for (const std::string& s : statuslines())
      if (s == text) return true;
    return false;
  }

  static std::string readfile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    unsigned char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + got);
    std::fclose(f);
    return std::string(bytes.begin(), bytes.end());
  }

  void misfitcase(Kind k);
  void jacobiancase(Kind k);

  Kind kind = Kind::line;
  int runs = 0;
  bool zeroip = false;
  std::function<void(const float*, float*)> watch;
  std::function<void(DriverRun&)> before;  // the test's own steps before the stage
  bool runstage = true;                     // false: the test's steps alone
  // The modellings on the calling thread: on meshes this small the threads
  // and buffers they make per call cost more than they save (most of all
  // under the sanitizers).
  servicestest::WorkerThreads threads{1};
  DriverRun* running = nullptr;
  std::vector<float> truth, dc, observed;
  Outcome out;
};

// ---- the misfit, the iteration limit, the results blocks and the work files
void SipIpStage::misfitcase(Kind k) {
  use(k);
  ASSERT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(out.result, 0);
  EXPECT_EQ(out.road, kRoadEnd);
  // Batch: the limit ends the stage without a dialog.
  EXPECT_EQ(out.iterations, kSipIpIterations);
  EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
  ASSERT_EQ(out.iterrms.size(), 4u);
  EXPECT_LT(out.iterrms[0], out.misfit0);
  for (size_t i = 1; i < out.iterrms.size(); ++i) EXPECT_LE(out.iterrms[i], out.iterrms[i - 1] * 1.0001f) << i;
  EXPECT_LT(out.iterrms[3], 0.5f * out.misfit0);
  // The chargeable block stands out of the others.
  const float top = *std::max_element(out.ipchg.begin(), out.ipchg.end());
  EXPECT_EQ(out.ipchg[kChargeable], top);
  EXPECT_FALSE(out.ipjacleft);
  EXPECT_FALSE(out.iphessleft);

  // One block per IP iteration after the data part: a line's from
  // printresip, a cylinder's under "MODEL RESISTIVITY" with the
  // chargeabilities in mV/V beside the resistivities.
  const std::string text = readfile(out.resultpath);
  const std::string heading = k == Kind::cylinder ? "MODEL RESISTIVITY\r\n" : "MODEL RESISTIVITY AND IP\r\n";
  for (int it = 1; it <= 4; ++it)
    EXPECT_NE(text.find("ITERATION " + std::to_string(it) + "\r\n" + heading), std::string::npos) << it;
  const resultsscan::Scan scan = resultsscan::scanfile(out.resultpath);
  ASSERT_EQ(scan.iterations.size(), 4u);
  const resultsscan::Block& last = scan.iterations.back();
  ASSERT_FALSE(last.modelip.empty());
  ASSERT_EQ(last.modelip[0].size(), out.ipchg.size());
  for (size_t j = 0; j < out.ipchg.size(); ++j) {
    EXPECT_NEAR(last.modelip[0][j], 1000.0f * out.ipchg[j], 0.01f + 1e-3f * 1000.0f * out.ipchg[j]) << j;
    EXPECT_NEAR(last.model[0][j], out.model[j], 1e-3f * out.model[j]) << j;
  }
}

TEST_F(SipIpStage, TheMisfitFallsForFourBatchIterationsEachWithItsBlockOnALine) { misfitcase(Kind::line); }
TEST_F(SipIpStage, TheMisfitFallsForFourBatchIterationsEachWithItsBlockOnResistances) {
  misfitcase(Kind::resistances);
}
TEST_F(SipIpStage, TheMisfitFallsForFourBatchIterationsEachWithItsBlockOnACylinder) { misfitcase(Kind::cylinder); }

TEST_F(SipIpStage, ASpectralDataSetGetsNoIpBlocks) {
  use(Kind::line);
  line.s.sipform = 1;
  ASSERT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(out.result, 0);
  EXPECT_EQ(out.iterations, kSipIpIterations);
  EXPECT_EQ(readfile(out.resultpath).find("ITERATION"), std::string::npos);
}

TEST_F(SipIpStage, DataWithoutIpPassThroughWithTheDataConstraintOff) {
  use(Kind::resistances);
  line.s.iptype = 0;
  ASSERT_EQ(deconsip(batchcall()), 1);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.iterations, 0);
  EXPECT_EQ(out.calls, 0);
  // Resistances turned the robust data constraint on for the run; the
  // stage turns it off, and the exit puts the entry value back.
  EXPECT_EQ(invset.dataconstr, 0);
}

// ---- the IP Jacobian against finite differences ---------------------------------------------
// The IP Jacobian takes the resistivity Jacobian at rho, not at rho / (1 - m),
// and leaves out d ln(rho / (1 - m)) / dm = 1 / (1 - m): it holds to first
// order in m. With chargeabilities of 2 to 5 percent every entry lies within
// 10 % of its finite difference plus 6 % of the largest entry (found: 5 % of
// the largest at most). The differences take a step of 0.05 in p, long
// enough for the single-precision modelling. Every second block of a line is
// tried (every fourth with resistances, whose weights are per datum) and
// every eighth of a cylinder. The stage's own iterations are left out.
void SipIpStage::jacobiancase(Kind k) {
  runstage = false;
  use(k);
  before = [this](DriverRun& run) {
    const int n = run.nblocks, m = run.mdata;
    IPState& ip = run.ip;
    ASSERT_TRUE(commit(run, ip.ipchg, static_cast<size_t>(n)));
    ASSERT_TRUE(commit(run, ip.ippar, static_cast<size_t>(n)));
    ASSERT_TRUE(commit(run, run.a.ipeffapp, static_cast<size_t>(m)));
    std::vector<float> chg(static_cast<size_t>(n)), eff(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
      const size_t at = static_cast<size_t>(j);
      chg[at] = 0.02f + 0.03f * static_cast<float>((j * 7) % 11) / 10.0f;
      ip.ipchg[at] = chg[at];
      ip.ippar[at] = std::sqrt(chg[at]);
      eff[at] = truth[at] / (1.0f - chg[at]);
    }
    ip.iptransform = kIpSqrt;
    // rho_a,ip in the run's scale: the stage's own modelling.
    ASSERT_EQ(sipipforward(run, eff.data(), run.a.ipeffapp.data()), 0);
    std::vector<float> jac(static_cast<size_t>(m) * static_cast<size_t>(n));
    double ratio = 0;
    ASSERT_EQ(sipipjacobian(run, jac.data(), ratio), 0);
    EXPECT_GT(ratio, 0.0);

    // Central differences of m_a = 1 - dc / ip in p, from the unscaled
    // modelling.
    const float h = 0.05f;
    std::vector<double> fd(jac.size());
    double largest = 0;
    const int every = kind == Kind::cylinder ? 8 : kind == Kind::resistances ? 4 : 2;
    std::vector<bool> tested(static_cast<size_t>(n), false);
    for (int j = 0; j < n; j += every) {
      const size_t at = static_cast<size_t>(j);
      tested[at] = true;
      std::vector<float> up = chg, down = chg;
      const float p = std::sqrt(chg[at]);
      up[at] = (p + h) * (p + h);
      down[at] = (p - h) * (p - h);
      const std::vector<float> mup = apparent(run, dc, up), mdown = apparent(run, dc, down);
      for (int i = 0; i < m; ++i) {
        const size_t e = at * static_cast<size_t>(m) + static_cast<size_t>(i);
        fd[e] = (static_cast<double>(mup[static_cast<size_t>(i)]) - mdown[static_cast<size_t>(i)]) / (2.0 * h);
        largest = std::max(largest, std::fabs(fd[e]));
      }
    }
    ASSERT_GT(largest, 0.0);
    for (size_t e = 0; e < jac.size(); ++e)
      if (tested[e / static_cast<size_t>(m)]) {
        ASSERT_NEAR(jac[e], fd[e], 0.1 * std::fabs(fd[e]) + 0.06 * largest)
          << "block " << e / static_cast<size_t>(m) << " datum " << e % static_cast<size_t>(m);
      }
  };
  ASSERT_EQ(deconsip(batchcall()), 1);
}

TEST_F(SipIpStage, EveryJacobianEntryFollowsAFiniteDifferenceInPOnALine) { jacobiancase(Kind::line); }
TEST_F(SipIpStage, EveryJacobianEntryFollowsAFiniteDifferenceInPOnResistances) { jacobiancase(Kind::resistances); }
TEST_F(SipIpStage, EveryJacobianEntryFollowsAFiniteDifferenceInPOnACylinder) { jacobiancase(Kind::cylinder); }

// ---- the start ---------------------------------------------------------------------------------------
TEST_F(SipIpStage, IpValuesAveragingZeroStartFromOneTenThousandth) {
  use(Kind::line);
  zeroip = true;
  std::vector<float> first;
  hookmodelling([&](const float* blocks, float*) {
    if (first.empty()) first.assign(blocks, blocks + running->nblocks);
  });
  ASSERT_EQ(deconsip(batchcall()), 1);
  EXPECT_FLOAT_EQ(out.startpar, 0.01f);
  ASSERT_EQ(first.size(), truth.size());
  for (size_t j = 0; j < truth.size(); ++j) EXPECT_NEAR(first[j], truth[j] / 0.9999f, 1e-6f * truth[j]) << j;
}

// ---- the ends of the stage ----------------------------------------------------------------------------
TEST_F(SipIpStage, TheNextKeyEndsTheStageAfterItsIterationAndAStopEndsTheRunInTheFinalSections) {
  struct Case {
    int* flag;
    int result;
    DriverRoad road;
  };
  for (const Case& c : {Case{&nextflag, 0, kRoadEnd}, Case{&quitflag, 1, kRoadStop}}) {
    SCOPED_TRACE(c.result);
    use(Kind::line);
    out = Outcome{};
    // Pressed while iteration 2 models its new model.
    hookmodelling([&](const float*, float*) {
      if (running->ipiterations == 2) *c.flag = 1;
    });
    ASSERT_EQ(deconsip(interactive()), 1);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.road, c.road);
    EXPECT_EQ(out.iterations, 2);
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
    EXPECT_FALSE(out.ipjacleft);
  }
}

TEST_F(SipIpStage, InteractiveRunsAreAskedForMoreIterationsAtTheLimit) {
  use(Kind::line);
  plat::DialogAnswer more;
  more.texts = {{kIterNumber, "1"}};
  more.press = plat::kIdOk;
  hl::answerdialog(kIterDiaBox, more);
  ASSERT_EQ(deconsip(interactive()), 1);
  // One more, after which the default answer (0) or the objective ends the
  // stage.
  EXPECT_EQ(out.iterations, 5);
  const auto dialogs = hl::entries(plat::EventKind::dialog);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0].caption, kIterDiaBox);
}

TEST_F(SipIpStage, FiveRisesKeepTheLastShortenedStepAndEndTheStage) {
  use(Kind::line);
  // Every modelling after the initial response doubles rho_a,ip: each step
  // raises the objective.
  std::vector<std::vector<float>> blocks;
  hookmodelling([&](const float* b, float* values) {
    blocks.emplace_back(b, b + running->nblocks);
    if (out.calls > 1)
      for (int i = 0; i < running->mdata; ++i) values[i] *= 2.0f;
  });
  ASSERT_EQ(deconsip(interactive()), 1);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.road, kRoadEnd);
  EXPECT_EQ(out.iterations, 1);
  // The initial response, the full step and five shortened ones.
  ASSERT_EQ(out.calls, 7);
  EXPECT_TRUE(shown("No decrease in objective function"));
  // The change left in place is the full one cut five times: the model of
  // the last modelling, which the stage keeps.
  const float cut = std::pow(0.381966f, 5.0f);
  for (size_t j = 0; j < truth.size(); ++j) {
    SCOPED_TRACE(j);
    const float full = out.change[j] / cut;
    const auto chargeability = [&](float dp) {
      const float p = out.saved[j] + dp;
      return std::clamp(p * p, kIpChgMin, kIpChgMax);
    };
    EXPECT_NEAR(1.0f - truth[j] / blocks[1][j], chargeability(full), 1e-4f);
    EXPECT_NEAR(1.0f - truth[j] / blocks[6][j], chargeability(out.change[j]), 1e-5f);
    EXPECT_NEAR(out.ipchg[j], chargeability(out.change[j]), 1e-6f);
  }
}

TEST_F(SipIpStage, AJacobianThatCannotBeLoadedEndsOnlyTheStage) {
  use(Kind::line);
  before = [](DriverRun& run) {
    std::FILE* f = std::fopen(run.call.jacfile.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  };
  ASSERT_EQ(deconsip(interactive()), 1);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.road, kRoadEnd);
  EXPECT_EQ(out.iterations, 1);
  bool told = false;
  for (const auto& b : boxes())
    told = told || (b.caption == "Message" && b.text == "Error loading Jacobian matrix for IP calculations.");
  EXPECT_TRUE(told);
  EXPECT_FALSE(out.ipjacleft);
}

TEST_F(SipIpStage, AFailedInitialModellingEndsTheRunWithoutTheFinalSections) {
  use(Kind::cylinder);
  before = [](DriverRun&) { cylforwardhook = [](const CylForward&, const float*, float*) { return 3; }; };
  ASSERT_EQ(deconsip(batchcall()), 1);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.road, kRoadError);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text, "Error in calculating initial model IP");
  EXPECT_EQ(boxes().back().caption, "Error Message");
}

}  // namespace
