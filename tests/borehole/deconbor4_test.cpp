// The cross-borehole inversion's set-up: the start model and its correction
// factors on hand-computed data, the damping beside the boreholes, the IP
// start model, the data cutoff seen during the run, and every road that ends
// the inversion mode before its iterations through the end of every run.
#include "borehole/deconbor4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/bore4run.h"
#include "borehole/deconbor.h"
#include "data/membudget.h"
#include "deconbortest.h"
#include "invert/startmodel.h"
#include "platform/memory.h"

namespace {

using deconbortest::Deconbor;
using deconbortest::Bore4Run;
namespace hl = plat::headless;

constexpr const char* kNoMemory = "Insufficient memory to\nprocess this data set.";

void touch(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("old", f);
  std::fclose(f);
}

class Deconbor4 : public Deconbor {
 protected:
  int64_t savedlimit = 0;
  float savedpos = 0;
  void SetUp() override {
    Deconbor::SetUp();
    savedlimit = memlimit;
    savedpos = aresposmin;
  }
  void TearDown() override {
    plat::failonealloc(-1);
    memlimit = savedlimit;
    aresposmin = savedpos;
    Deconbor::TearDown();
  }
  // The work files an inversion leaves behind for the end of every run to remove.
  std::vector<std::string> workfiles() const {
    // The IP files: the Jacobian and Hessian names with "pp" for their last two characters.
    return {work.file("gradnew.dat"), work.file("gradarra.dpp"), work.file("hessarra.dpp")};
  }
  void leaveworkfiles() {
    for (const std::string& f : workfiles()) touch(f);
  }
  bool workfilesgone() const {
    for (const std::string& f : workfiles())
      if (plat::fileexists(f.c_str())) return false;
    return true;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> t;
    for (const auto& b : hl::entries(plat::EventKind::messagebox)) t.push_back(b.text);
    return t;
  }
  void ipvalues() {
    s.iptype = 1;
    for (int i = 0; i < s.mdata; ++i) s.ipdata[static_cast<size_t>(i)] = 0.01f * static_cast<float>(1 + i % 3);
  }
};

// Every road that ends the inversion mode in its set-up: the box it shows
// (none for a stop or a failed modelling, which report themselves), then the
// end of every run: work files gone, no work memory held, windows hidden,
// flags clear, result 0, and no results file handed back.
TEST_F(Deconbor4, EveryEarlyRoadEndsThroughTheEndOfEveryRun) {
  struct Road {
    const char* what;
    std::string box;
  };
  const Road roads[] = {
      {"misplaced C1", "Error in location of C1 electrode for datum point number 4.\nX-loc. is 2.50. Z-loc. is 1.00."
                       "\nElectrode number is 0."},
      {"vanishing geometric factor", "One or more measurements has\nan infinite geometric factor!"},
      {"stop in the modelling", ""},
      {"modelling error", ""},
      {"budget below the floor", kNoMemory},
      {"no Jacobian from the set-up", kNoMemory},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    hl::cleartranscript();
    survey(10, {1.0f, 4.0f, 8.0f}, 8);
    ipvalues();
    const std::string what = road.what;
    if (what == "misplaced C1") s.xc1[3] = 2.5f;
    if (what == "vanishing geometric factor") {
      // P1 and P2 (the first borehole's top) on the perpendicular bisector of C1 C2.
      s.nelec[0] = 4;
      s.xc1[0] = 0, s.zc1[0] = 0, s.xc2[0] = 2, s.zc2[0] = 0;
      s.xp1[0] = 1, s.zp1[0] = 0, s.xp2[0] = 1, s.zp2[0] = 1;
    }
    int modelled = 0;
    if (what == "stop in the modelling" || what == "modelling error")
      boremodellinghook = [&](BoreholeForward&) {
        ++modelled;
        if (what == "stop in the modelling") quitflag = 1;
        return what == "stop in the modelling" ? 113 : 1;
      };
    if (what == "no Jacobian from the set-up") {
      // The modelling could not give the Jacobian; an earlier run's file is
      // in the folder, and the run must not go on with it.
      touch(work.file("gradarra.dat"));
      boremodellinghook = [&](BoreholeForward& f) {
        ++modelled;
        for (int i = 0; i < f.mdata; ++i) f.appres[i] = 100.0f;
        f.jacreq = 0;
        return 0;
      };
    }
    memlimit = what == "budget below the floor" ? 524288 + 1000 : int64_t{1} << 34;
    leaveworkfiles();
    const uint64_t held = plat::workbyteslive();
    EXPECT_EQ(deconbor4(inversion()), 0);
    const std::vector<std::string> shown = boxes();
    if (road.box.empty()) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(modelled, 1);
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], road.box);
    }
    if (road.box == kNoMemory || what == "vanishing geometric factor") {
      EXPECT_FALSE(hl::entries(plat::EventKind::beep).empty());
    }
    EXPECT_TRUE(workfilesgone());
    EXPECT_EQ(plat::workbyteslive(), held);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(ended());
    boremodellinghook = nullptr;
    s = SurveyData{};
    ASSERT_EQ(allocsurvey(s, readertest::testcapacity()), 0);
  }
}

// The block-layout mode keeps gradnew.dat; the sensitivity mode removes it
// but, without IP inversion, not the IP work files.
TEST_F(Deconbor4, DisplayModesKeepWhatIsNotTheirs) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  ipvalues();
  leaveworkfiles();
  EXPECT_EQ(deconbor4(call(1)), 0);
  for (const std::string& f : workfiles()) EXPECT_TRUE(plat::fileexists(f.c_str())) << f;
  EXPECT_EQ(deconbor4(call(0)), 0);
  EXPECT_FALSE(plat::fileexists(work.file("gradnew.dat").c_str()));
  EXPECT_TRUE(plat::fileexists(work.file("gradarra.dpp").c_str()));
}

// Each work array of either driver's set-up failing in turn: the memory box
// after a beep, then the end of every run with nothing held. A clean run
// first counts the allocations; the budget keeps the inversion at level 3,
// where no commit has a fallback, and its modelling names a JacobianFile it
// does not write, so that the inversion ends silently at its first
// right-hand side, after the arrays of the iterations (whose own buffers
// report themselves on the status line).
TEST_F(Deconbor4, EachWorkArrayFailingInTurn) {
  for (int driver : {2, 4}) {
    SCOPED_TRACE(driver);
    hl::cleartranscript();
    survey(10, {2.0f, 7.0f}, 8);
    ipvalues();
    overlappingregions();  // the unit model's array too
    const int64_t m = s.mdata, n = boreholemodel.nblocks;
    const int64_t P = n * (n + 1) / 2 + 1, N = 8 * P + 68 * m, J = 68 * m + 4 * m * n;
    ASSERT_LT(N, J);
    memlimit = 524288 + (N + J) / 2;
    if (driver == 4)
      boremodellinghook = [](BoreholeForward& f) {
        for (int i = 0; i < f.mdata; ++i) f.appres[i] = f.resist[0];
        return 0;
      };
    auto run = [&] { return driver == 2 ? deconbor(call(1)) : deconbor4(inversion()); };
    const long before = plat::workalloccount();
    ASSERT_EQ(run(), 0);
    ASSERT_TRUE(boxes().empty()) << hl::transcripttext();
    const long count = plat::workalloccount() - before;
    ASSERT_GE(count, driver == 2 ? 14 : 26);
    for (long k = 0; k < count; ++k) {
      SCOPED_TRACE(k);
      hl::cleartranscript();
      leaveworkfiles();
      const uint64_t held = plat::workbyteslive();
      plat::failonealloc(k);
      EXPECT_EQ(run(), 0);
      plat::failonealloc(-1);
      const std::vector<std::string> shown = boxes();
      const std::vector<std::string> st = hl::texts(plat::EventKind::status);
      if (driver == 4 && shown.empty()) {
        // A buffer of the first right-hand side: the routine's own report.
        EXPECT_NE(std::find(st.begin(), st.end(), "Error in memory allocation. Press Q to continue."), st.end());
      } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], kNoMemory);
      }
      EXPECT_FALSE(hl::entries(plat::EventKind::beep).empty());
      EXPECT_EQ(plat::workbyteslive(), held);
      EXPECT_FALSE(plat::fileexists(work.file("gradnew.dat").c_str()));
      EXPECT_TRUE(ended());
    }
    s = SurveyData{};
    ASSERT_EQ(allocsurvey(s, readertest::testcapacity()), 0);
  }
}

// The data cutoff the run works with, seen from inside the modelling: the
// smallest |datum| in (0, cutoff) for resistance data, then at most 0.05 of
// the smallest positive datum of the data set under the robust data norm;
// the value at the call comes back at the end.
TEST_F(Deconbor4, DataCutoffDuringTheRun) {
  struct Case {
    int invvariable, dataconstr;
    float first, posmin, during;
  };
  const Case cases[] = {
      {1, 0, 0.02f, 0.0f, 0.02f},   // smallest below the cutoff
      {1, 0, 0.02f, 0.2f, 0.01f},   // then 0.05 x 0.2
      {1, 0, 0.5f, 2.0f, 0.05f},    // nothing below, 0.05 x 2 is larger
      {0, 0, 0.02f, 0.2f, 0.05f},   // least squares: as it was
      {0, 1, 0.02f, 0.2f, 0.01f},   // robust log data: only the second rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.invvariable << " " << c.dataconstr << " " << c.first);
    survey(10, {1.0f, 4.0f, 8.0f}, 8);
    s.ares[0] = c.first;
    s.ares[1] = 1.5f * c.first;
    invset.invvariable = c.invvariable;
    invset.dataconstr = c.dataconstr;
    invset.datacutoff = 0.05f;
    aresposmin = c.posmin;
    float during = -1;
    boremodellinghook = [&](BoreholeForward& f) {
      during = invset.datacutoff;
      for (int i = 0; i < f.mdata; ++i) f.appres[i] = 1.0f;
      return 0;
    };
    EXPECT_EQ(deconbor4(call(0)), 0);
    EXPECT_FLOAT_EQ(during, c.during);
    EXPECT_EQ(invset.datacutoff, 0.05f);
    EXPECT_EQ(invset.dataconstr, c.invvariable > 0 ? 1 : c.dataconstr);
  }
}

// Homogeneous start model of four data: d = 100, 50, 200, 100 and rho0 100;
// resistances with G = 1, 2, 0.5, 4 and unitspac 2 give c = 50, 100, 25, 200.
TEST_F(Deconbor4, StartModelOnHandComputedData) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  s.mdata = 4;
  const float d[4] = {100, 50, 200, 100};
  for (int i = 0; i < 4; ++i) s.ares[static_cast<size_t>(i)] = d[i];
  s.ares[4] = 100;
  s.unitspac = 2.0f;
  struct Case {
    int invvariable;
    float misfit;
    float resid[4];
  };
  const float l2 = std::log(2.0f);
  const Case cases[] = {
      {0, std::sqrt(2 * l2 * l2 / 4), {0, -l2, l2, 0}},
      {1, (3 * 2.0f / 3 + 175 / 112.5f) / 4, {2.0f / 3, -2.0f / 3, 175 / 112.5f, -2.0f / 3}},
      {2, (3 * 2.0f / 3 + 175 / 112.5f) / 4, {2.0f / 3, -2.0f / 3, 175 / 112.5f, -2.0f / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invvariable);
    invset.invvariable = c.invvariable;
    Bore4Run t(call(0));
    ASSERT_TRUE(allocate(t.r));
    const float g[4] = {1, 2, 0.5f, 4};
    for (size_t i = 0; i < 4; ++i) t.r.geofac[i] = g[i];
    dataweights(t.r);
    startmodel(t.r);
    EXPECT_NEAR(t.r.misfit, c.misfit, 1e-5f);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(t.r.resid[i], c.resid[i], 1e-5f) << i;
      // Data weights for resistances: 1 / |d| as no datum is tiny.
      EXPECT_FLOAT_EQ(t.r.weight[i], c.invvariable != 0 ? 1.0f / d[i] : 0.0f) << i;
    }
    for (int b = 0; b < t.r.nblocks; ++b) ASSERT_EQ(t.r.model[static_cast<size_t>(b)], 100.0f);
  }
  // A tiny datum: 1 / (mean |d| + |d|).
  invset.invvariable = 1;
  s.ares[1] = 0.0004f;
  Bore4Run t(call(0));
  ASSERT_TRUE(allocate(t.r));
  dataweights(t.r);
  const float mean = (100 + 0.0004f + 200 + 100) / 4;
  EXPECT_FLOAT_EQ(t.r.weight[0], 1 / (mean + 100));
  EXPECT_FLOAT_EQ(t.r.weight[1], 1 / (mean + 0.0004f));
}

// The first modelling's correction per datum: without regions rho0 / c, so
// that the start model gives rho0 back; with a region the unit model's 1 / u,
// and the misfit is that of ln(d / c) over the corrected values.
TEST_F(Deconbor4, CorrectionFactorsOfTheFirstModelling) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  invset.dataconstr = 0;
  const int m = s.mdata;
  boremodellinghook = [&](BoreholeForward& f) {
    const bool unit = f.resist[5] == 1.0f;
    for (int i = 0; i < f.mdata; ++i) f.appres[i] = unit ? 2.0f * static_cast<float>(i + 1) : 300.0f + static_cast<float>(i);
    return 0;
  };
  for (bool region : {false, true}) {
    SCOPED_TRACE(region);
    if (region) overlappingregions();
    Bore4Run t(call(0));
    ASSERT_TRUE(allocate(t.r));
    t.r.m = boreholemodel;
    setmeshbor(t.r.e, invset.nodesper, invset.boremodel, BoreholeMeshKind::general, 0, nullptr, t.r.m);
    ASSERT_TRUE(geofactors(t.r));
    startmodel(t.r);
    const float startmisfit = t.r.misfit;
    bool jacobian = true;
    ASSERT_TRUE(firstmodelling(t.r, jacobian, true));
    double sum = 0;
    for (int i = 0; i < m; ++i) {
      const size_t k = static_cast<size_t>(i);
      const float c = region ? (300.0f + static_cast<float>(i)) / (2.0f * static_cast<float>(i + 1)) : 100.0f;
      EXPECT_NEAR(t.r.calc[k], c, 1e-4f * c) << i;
      const double r = std::log(static_cast<double>(s.ares[k]) / c);
      sum += r * r;
    }
    EXPECT_NEAR(t.r.misfit, region ? std::sqrt(sum / m) : startmisfit, 1e-5);
  }
}

// deconbor4's regions one after another on resistivity and damping weight:
// block 1 wholly in region 1 (50 ohm.m, weight 3) and half in region 2 (400,
// 7): 50, then sqrt(50 x 400); weight 3, then 0.5 x 3 + 0.5 x 7. Block 3 half
// in region 3 (400, 5) with a weight of 2 before: sqrt(100 x 400), 0.5 x 2 +
// 0.5 x 5.
TEST_F(Deconbor4, RegionsOneAfterAnotherOnResistivityAndWeight) {
  survey(10, 2.0f, 7.0f, 8);
  overlappingregions();
  s.regweight[0] = 3, s.regweight[1] = 7, s.regweight[2] = 5;
  const BoreholeModel m = mesh();
  const size_t n = static_cast<size_t>(m.nblocks);
  std::vector<float> model(n, 100.0f), weight(n, 1.0f);
  weight[2] = 2.0f;
  mixfixedregions(s, m.nblocks, m.cornerx.data(), m.cornerz.data(), model.data(), weight.data(), true);
  EXPECT_NEAR(model[0], std::sqrt(50.0f * 400.0f), 0.01f);
  EXPECT_NEAR(weight[0], 5.0f, 1e-5f);
  EXPECT_NEAR(model[2], 200.0f, 0.01f);
  EXPECT_NEAR(weight[2], 3.5f, 1e-5f);
  EXPECT_EQ(model[1], 100.0f);
  EXPECT_EQ(weight[1], 1.0f);
}

// Blocks beside the boreholes at block columns 2 and 5 (xlocbor): x 2.0 for
// columns 1, 2 and 4, 5, x 1.4 for 0 and 6 and, beside both, 1.4 x 1.4 for
// column 3; the half-size model halves the column of a block.
TEST_F(Deconbor4, DampingBesideTheBoreholes) {
  for (int half : {0, 1}) {
    SCOPED_TRACE(half);
    invset.boremodel = half;
    invset.boredamp = 1;
    invset.allowmore = 1;  // the half-size model has more blocks than data
    survey(10, {2.0f, 5.0f}, 8);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(boreholemodel.xlocbor[0], 2);
    ASSERT_EQ(boreholemodel.xlocbor[1], 5);
    Bore4Run t(call(0));
    ASSERT_TRUE(allocate(t.r));
    t.r.m = boreholemodel;
    boreholedamping(t.r);
    const float bycolumn[9] = {1.4f, 2.0f, 2.0f, 1.4f * 1.4f, 2.0f, 2.0f, 1.4f, 1.0f, 1.0f};
    int b = 0;
    for (int l = 0; l < boreholemodel.nlayers; ++l)
      for (int k = 0; k < boreholemodel.nblay[static_cast<size_t>(l)]; ++k, ++b) {
        const int column = half ? k / 2 : k;
        const float want = column < 9 ? bycolumn[column] : 1.0f;
        ASSERT_FLOAT_EQ(t.r.blockdamp[static_cast<size_t>(b)], want) << l << " " << k;
      }
    invset.boredamp = 0;
    Bore4Run u(call(0));
    ASSERT_TRUE(allocate(u.r));
    u.r.m = boreholemodel;
    boreholedamping(u.r);
    for (int k = 0; k < u.r.nblocks; ++k) ASSERT_EQ(u.r.blockdamp[static_cast<size_t>(k)], 1.0f);
  }
}

// IP start: mean |d| of 0.01, -0.03, 0.02, 0.04 is 0.025; residuals 0.015,
// 0.055, 0.005, 0.015 (in absolute value). Data of no IP start at 0.0001.
TEST_F(Deconbor4, IpStartModel) {
  survey(10, {1.0f, 4.0f, 8.0f}, 8);
  s.mdata = 4;
  s.iptype = 1;
  const float ip[4] = {0.01f, -0.03f, 0.02f, 0.04f};
  for (int i = 0; i < 4; ++i) s.ipdata[static_cast<size_t>(i)] = ip[i];
  for (int robust : {0, 1}) {
    invset.dataconstr = robust;
    Bore4Run t(call(0));
    ASSERT_TRUE(boreipstart(t.r));
    for (int b = 0; b < t.r.nblocks; ++b) {
      ASSERT_FLOAT_EQ(t.r.ipmodel[static_cast<size_t>(b)], 0.025f);
      ASSERT_FLOAT_EQ(t.r.iproot[static_cast<size_t>(b)], std::sqrt(0.025f));
    }
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(t.r.ipcalc[i], 0.025f);
    const float want = robust ? (0.015f + 0.055f + 0.005f + 0.015f) / 4
                              : std::sqrt((0.015f * 0.015f * 2 + 0.055f * 0.055f + 0.005f * 0.005f) / 4);
    EXPECT_NEAR(t.r.ipmisfit, want, 1e-6f) << robust;
  }
  for (int i = 0; i < 4; ++i) s.ipdata[static_cast<size_t>(i)] = 0.00005f * static_cast<float>(i % 2);
  invset.dataconstr = 0;
  Bore4Run t(call(0));
  ASSERT_TRUE(boreipstart(t.r));
  EXPECT_FLOAT_EQ(t.r.ipmodel[0], 0.0001f);
  EXPECT_NEAR(t.r.ipmisfit, std::sqrt((0.0001f * 0.0001f + 0.00005f * 0.00005f) / 2), 1e-9f);
}

}  // namespace
