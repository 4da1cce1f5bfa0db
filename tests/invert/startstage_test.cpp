// The stage from the display of the data to the first normal equations: the
// route of the first Jacobian (support file or forward modelling), the
// starting misfit of non-logarithmic data, the display before the inversion,
// the sensitivity-only run, the first normal equations at every storage
// level, the report of a failed right-hand side and the stops.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "invert/drivertestutil.h"
#include "invert/stages.h"
#include "invert/supportmodel.h"
#include "invert/startmodel.h"
#include "lsq/messages.h"
#include "data/servicestestutil.h"

namespace {

using drivertest::DriverTest;
namespace hl = plat::headless;

// The float32 values of a work file.
std::vector<float> floatsof(const std::string& path) {
  const std::vector<unsigned char> bytes = servicestest::filebytes(path);
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}
std::vector<double> doublesof(const std::string& path) {
  const std::vector<unsigned char> bytes = servicestest::filebytes(path);
  std::vector<double> v(bytes.size() / 8);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 8);
  return v;
}

// Collects the trace of the test into a file of its own.
class TraceCapture {
 public:
  explicit TraceCapture(const std::string& path) : saved_(tracefile) {
    tracefile = path;
    std::remove(path.c_str());
    traceflag = 1;
  }
  ~TraceCapture() {
    traceflag = 0;
    tracefile = saved_;
  }
  std::string text() const { return resultstest::filetext(tracefile); }

 private:
  std::string saved_;
};

class StartStage : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    hl::setdiskfree(int64_t{1} << 40);
    invset.incrm = 2;  // the line's own layers unless a test gives a support file
    // The line's three levels: spacings 1, 2 and 3.
    line.s.nlevels = 3;
    line.s.levcount[0] = 11, line.s.levcount[1] = 8, line.s.levcount[2] = 5;
  }
  void TearDown() override {
    finish();
    DriverTest::TearDown();
  }
  // A batch job: the results file is named, nobody is asked. (The run
  // before it ends first: its exit clears the results name.)
  InversionRun batch() {
    finish();
    InversionRun c = call();
    c.batchjobs = 2;
    resultfile = out.file("job.inv");
    return c;
  }
  // A run through its entry and set-up.
  DriverRun& setup(InversionRun c, DriverKind kind = DriverKind::resistivity) {
    finish();
    run_ = std::make_unique<DriverRun>(kind, std::move(c));
    driverentry(*run_);
    EXPECT_EQ(driversetup(*run_), kOk);
    return *run_;
  }
  void finish() {
    if (run_) driverexit(*run_);
    run_.reset();
  }
  std::string jacpath() { return work.file("gradarra.dat"); }
  std::string hesspath() { return work.file("hessarra.dat"); }

  // 24 layers at the depths of a Wenner support file for 14 electrodes
  // (written here by the generator), one block per electrode interval.
  void supportlayout(int maxelec = 14) { pdfile = drivertest::supportmodel(deep, work.path(), maxelec); }
  InversionRun supportcall(int incrm) {
    invset.incrm = incrm;
    InversionRun c = batch();
    c.model = &deep;
    c.pdfile = pdfile;
    c.usesupport = 1;
    c.blocksens = deepsens.data();
    return c;
  }

  std::unique_ptr<DriverRun> run_;
  ModelGeometry deep;
  std::vector<float> deepsens = std::vector<float>(2 * 24 * 13, 0.0f);
  std::string pdfile;
};

// ---- the route of the first Jacobian -----------------------------------------------------------
TEST(FirstJacobianRoute, SupportFilesOnlyWhereTheyCoverTheRun) {
  resultstest::SmallRun r(1);
  r.head("route", kWenner, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {10}}, {1, 3, 1, {10}}});
  r.s.iss = 14;
  std::string results;
  InversionRun c;
  c.data = &r.s;
  c.model = &r.g;
  c.resultfile = &results;
  c.usesupport = 1;
  struct Case {
    const char* what;
    void (*change)(DriverRun&, SurveyData&);
    bool support;
  };
  const Case cases[] = {
      {"a plain Wenner line of 24 layers", [](DriverRun&, SurveyData&) {}, true},
      {"28 layers", [](DriverRun& run, SurveyData&) { run.nlayers = 28; }, true},
      {"29 layers", [](DriverRun& run, SurveyData&) { run.nlayers = 29; }, false},
      {"a fixed region", [](DriverRun&, SurveyData& s) { s.nregions = 1; }, false},
      {"user-defined layers", [](DriverRun& run, SurveyData&) { run.set.incrm = 2; }, false},
      {"apparent resistivities", [](DriverRun& run, SurveyData&) { run.set.invvariable = 2; }, false},
      {"resistances", [](DriverRun& run, SurveyData&) { run.set.invvariable = 1; }, false},
      {"reverse pole-dipole data", [](DriverRun&, SurveyData& s) { s.nreverse = 1; }, false},
      {"equatorial dipole-dipole", [](DriverRun&, SurveyData& s) { s.earray = kEquatorialDipole; }, false},
      {"water rows", [](DriverRun& run, SurveyData&) { run.mesh.nwater = 4; }, false},
      {"layers not from the support file", [](DriverRun& run, SurveyData&) { run.call.usesupport = 0; }, false},
      {"the counting call failed", [](DriverRun& run, SurveyData&) { run.nosupport = 1; }, false},
      {"quasi-Newton with a distorted mesh",
       [](DriverRun& run, SurveyData&) { run.jacmode = 1, run.set.tcal = 4; }, false},
      {"a spacing of 65", [](DriverRun&, SurveyData& s) { s.spacunits[1] = 65; }, true},
      {"a spacing of 66", [](DriverRun&, SurveyData& s) { s.spacunits[1] = 66; }, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    resultstest::SmallRun fresh(1);
    fresh.head("route", kWenner, 1.0f, 0.0f);
    fresh.standard({{1, 1, 1, {10}}, {1, 3, 1, {10}}});
    fresh.s.iss = 14;
    c.data = &fresh.s;
    c.model = &fresh.g;
    DriverRun run(DriverKind::resistivity, c);
    run.nlayers = 24;
    run.set.incrm = 0;
    run.set.invvariable = 0;
    tc.change(run, fresh.s);
    run.maxlen = computemaxlen(fresh.s);
    EXPECT_EQ(usessupportfiles(run), tc.support);
  }
  // kalvrn8 always models its first Jacobian.
  c.data = &r.s;
  c.model = &r.g;
  DriverRun ip(DriverKind::ip, c);
  ip.nlayers = 24;
  ip.set.incrm = 0;
  ip.maxlen = 3;
  EXPECT_FALSE(usessupportfiles(ip));
  // deconsip never takes them on a distorted mesh, even with a fixed
  // Jacobian.
  DriverRun sip(DriverKind::sip, c);
  sip.nlayers = 24;
  sip.set.incrm = 0;
  sip.set.invvariable = 0;
  sip.maxlen = 3;
  sip.jacmode = 0;
  EXPECT_TRUE(usessupportfiles(sip));
  sip.set.tcal = 4;
  EXPECT_FALSE(usessupportfiles(sip));
}

TEST(FirstJacobianRoute, LongestArrayOfEachType) {
  struct Case {
    const char* what;
    int earray;
    std::vector<resultstest::StdDatum> data;
    int maxlen;
  };
  const std::vector<Case> cases = {
      {"Wenner: a", kWenner, {{1, 4, 1, {10}}, {1, 2, 1, {10}}}, 4},
      {"dipole-dipole: (n + 2) a", kDipoleDipole, {{1, 2, 5, {10}}, {1, 1, 1, {10}}}, 14},
      {"pole-dipole: (n + 1) a with the sign of n", kPoleDipole, {{9, 2, -5, {10}}, {1, 3, 2, {10}}}, 9},
      {"Wenner-Schlumberger: (n + 1) a", kWennerSchlumberger, {{1, 1, 6, {10}}, {1, 2, 1, {10}}}, 7},
      {"the last datum's a x n when longer", kPolePole, {{1, 1, 1, {10}}, {1, 3, 2.6f, {10}}}, 8},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    resultstest::SmallRun r(1);
    r.head("len", tc.earray, 1.0f, 0.0f);
    r.standard(tc.data);
    EXPECT_EQ(computemaxlen(r.s), tc.maxlen);
  }
  resultstest::SmallRun g(1);
  g.head("general", kGeneralArray, 1.0f, 0.0f);
  g.s.mdata = 20;
  EXPECT_EQ(computemaxlen(g.s), 1);
}

TEST_F(StartStage, SupportFileJacobianAgreesWithTheModelledOne) {
  supportlayout();
  const int m = line.s.mdata, n = 24 * 13;
  // The support file's Jacobian: no forward modelling (its trace lines),
  // the half-space resistivity of the data.
  std::vector<float> half, modelled;
  {
    TraceCapture trace(work.file("trace.txt"));
    DriverRun& run = setup(supportcall(0));
    EXPECT_EQ(startstage(run), kOk);
    EXPECT_EQ(run.nosupport, 0);
    EXPECT_EQ(trace.text().find("znode"), std::string::npos);
    EXPECT_NE(trace.text().find("kalvrn7 1.5b"), std::string::npos);
    half = floatsof(jacpath());
  }
  {
    TraceCapture trace(work.file("trace2.txt"));
    DriverRun& run = setup(supportcall(2));
    EXPECT_EQ(startstage(run), kOk);
    EXPECT_NE(trace.text().find("znode l"), std::string::npos);
    modelled = floatsof(jacpath());
  }
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(half.size(), static_cast<size_t>(m) * n);
  ASSERT_EQ(modelled.size(), half.size());
  // The finite-difference Jacobian carries the 1.145 of its wavenumber
  // weights. Compared by the sum over the inner blocks of each of the upper
  // eight layers, datum by datum (the end blocks of the modelled one reach
  // to the ends of the mesh; the deep layers have few mesh rows).
  for (int L = 0; L < 8; ++L)
    for (int i = 0; i < m; ++i) {
      double hs = 0, fs = 0, size = 0;
      for (int b = L * 13 + 1; b < L * 13 + 12; ++b) {
        const double f = modelled[static_cast<size_t>(b) * m + i] / 1.145;
        hs += half[static_cast<size_t>(b) * m + i];
        fs += f;
        size += std::fabs(f);
      }
      EXPECT_NEAR(hs, fs, 0.12 * size + 1e-4) << "layer " << L + 1 << " datum " << i;
    }
}

TEST_F(StartStage, SupportFileFailuresTakeTheirRoads) {
  struct Case {
    const char* what;
    int maxelec;   // electrodes of the support file (the line has 14)
    bool missing;  // no support file at all
    int levels;    // 1: one level holds every spacing, so the data do not fit the tables
    const char* box;
    int result;
  };
  const Case cases[] = {
      {"too few electrodes in the file", 12, false, 3, "Too many electrodes 14.", kOk},
      {"no file", 14, true, 3, "Error in opening partial derivative file", kOk},
      {"data that do not fit the tables", 14, false, 1, "There appears to be an error", 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    supportlayout(tc.maxelec);
    hl::cleartranscript();
    std::filesystem::remove(resultfile);
    line.s.nlevels = tc.levels;
    if (tc.levels == 1) line.s.levcount[0] = 24;
    InversionRun c = supportcall(0);
    if (tc.missing) c.pdfile = work.file("gradmissing.10");
    TraceCapture trace(work.file("trace.txt"));
    DriverRun& run = setup(c);
    EXPECT_EQ(startstage(run), tc.result);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes()[0].text.rfind(tc.box, 0), 0u) << boxes()[0].text;
    if (tc.result == kOk) {
      // Modelled instead: the trace of the forward modelling, a full Jacobian.
      EXPECT_NE(trace.text().find("znode l"), std::string::npos);
      EXPECT_EQ(floatsof(jacpath()).size(), static_cast<size_t>(run.mdata) * run.nblocks);
    } else {
      EXPECT_EQ(run.road, kRoadError);
      EXPECT_FALSE(plat::fileexists(resultfile.c_str()));  // no data part
    }
  }
}

// ---- the starting misfit of non-logarithmic data ----------------------------------------------------
TEST_F(StartStage, ApparentResistivitiesStartFromTheModelledMisfit) {
  for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = 100.0f;
  invset.invvariable = 2;
  TraceCapture trace(work.file("trace.txt"));
  DriverRun& run = setup(batch());
  ASSERT_EQ(startstage(run), kOk);
  // The homogeneous model fits exactly, but only the trace says so.
  EXPECT_NE(trace.text().find("sumrt 100.000 rmslog 0.00000"), std::string::npos);
  double sum = 0;
  for (int i = 0; i < run.mdata; ++i) {
    const float c = run.a.calc[static_cast<size_t>(i)];
    EXPECT_NEAR(c, 100.0f, 10.0f) << i;  // the modelled values, not 100 exactly
    sum += std::fabs(100.0 - c) / 100.0;
  }
  EXPECT_GT(run.rmslog, 1e-4f);
  EXPECT_NEAR(run.rmslog, sum / run.mdata, 1e-5);
}

TEST_F(StartStage, ResistancesStartAtTheirApparentResistivity) {
  // Wenner resistances of a 100 ohm.m half-space: R = rho / (2 pi a), the
  // spacing a in metres (a unit spacing of 1 m).
  line.s.unitspac = 1.0f;
  for (int i = 0; i < line.s.mdata; ++i)
    line.s.ares[static_cast<size_t>(i)] =
        static_cast<float>(100.0 / (2.0 * M_PI * line.s.spacunits[static_cast<size_t>(i)]));
  invset.invvariable = 1;
  TraceCapture trace(work.file("trace.txt"));
  DriverRun& run = setup(batch());
  ASSERT_EQ(startstage(run), kOk);
  EXPECT_NEAR(run.sumrt, 100.0f, 0.01f);
  EXPECT_NE(trace.text().find("sumrt 100.000"), std::string::npos);
  // The misfit the iterations start from is that of the modelled resistances.
  double sum = 0;
  for (int i = 0; i < run.mdata; ++i) {
    const double d = line.s.ares[static_cast<size_t>(i)], c = run.a.calc[static_cast<size_t>(i)];
    EXPECT_NEAR(c, d, 0.1 * d) << i;
    // The resistance misfit scales each weighted difference by the mean size
    // of the two values.
    sum += std::fabs((d - c) * run.a.dataweight[static_cast<size_t>(i)]) / ((std::fabs(d) + std::fabs(c)) / 2);
  }
  EXPECT_GT(run.rmslog, 1e-4f);
  EXPECT_NEAR(run.rmslog, sum / run.mdata, 1e-5);
}

// ---- the display before the inversion --------------------------------------------------------------
TEST_F(StartStage, InitialDisplayShowsTheDataOrNamesThem) {
  // Texts drawn on the main window (the progress windows paint their own).
  auto texts = [this] {
    std::vector<plat::TranscriptEntry> onmain;
    for (const auto& t : hl::entries(plat::EventKind::text))
      if (t.window == main) onmain.push_back(t);
    return onmain;
  };
  // Sections shown: the measured pseudosection under the data title.
  invset.showsections = 1;
  hl::cleartranscript();
  DriverRun& shown = setup(batch());
  ASSERT_EQ(plotpositions(shown), kOk);
  initialdisplay(shown);
  bool title = false, line1 = false;
  for (const auto& t : texts()) {
    title = title || t.text == "Driver test line";
    line1 = line1 || t.text.find("Inverting data set") != std::string::npos;
  }
  EXPECT_TRUE(title);
  EXPECT_FALSE(line1);
  // The iterations show all three sections (their colour range then takes
  // in the observed values too).
  EXPECT_EQ(shown.sectionopt, (std::array<int, 3>{1, 1, 1}));

  // Sections off: a dark red line at x 8 on the driver's text line.
  invset.showsections = 0;
  hl::cleartranscript();
  DriverRun& run = setup(batch());
  initialdisplay(run);
  const auto drawn = texts();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Inverting data set Driver test line...");
  EXPECT_EQ(drawn[0].x, 8);
  EXPECT_EQ(drawn[0].y, 12);
  EXPECT_EQ(drawn[0].colour, plat::rgb(5, 0, 0));
  EXPECT_EQ(plat::settextcolor(run.call.hdc, 0), plat::rgb(0, 0, 0));  // black again
  EXPECT_GT(run.textrow, 12);

  // Behind another window: the status line only.
  plat::Window other = plat::createwindow("UiTestMain", "other", plat::kStyleOverlappedWindow | plat::kStyleVisible,
                                          0, 0, 100, 100);
  hl::setforeground(other);
  hl::cleartranscript();
  initialdisplay(setup(batch()));
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(std::string(currentstatustext()), "Inverting data set Driver test line.");
  plat::destroywindow(other);
}

// ---- the sensitivity-only run ----------------------------------------------------------------------
TEST_F(StartStage, SensitivityOnlyRunSavesTheSensitivitiesAndNoNormalEquations) {
  InversionRun c = call();
  c.sensonly = 1;
  resultfile = out.file("tempxxx.dat");
  int senscomputed = 0;
  float avgsens = -1;
  c.senscomputed = &senscomputed;
  c.avgsens = &avgsens;
  hl::cleartranscript();
  DriverRun& run = setup(c);
  EXPECT_EQ(startstage(run), 1);
  EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
  EXPECT_EQ(senscomputed, 1);
  EXPECT_EQ(plat::filesize(hesspath().c_str()), 0);
  EXPECT_FALSE(plat::fileexists(resultfile.c_str()));  // no data part
  // The sensitivity of a block is the sum of |J| over the data, normalised
  // by their mean, which is the average handed back.
  ASSERT_EQ(run.set.normsens, 1);
  const std::vector<float> jac = floatsof(jacpath());
  const int m = run.mdata, n = run.nblocks;
  ASSERT_EQ(jac.size(), static_cast<size_t>(m) * n);
  std::vector<double> sums(static_cast<size_t>(n));
  double mean = 0;
  for (int b = 0; b < n; ++b) {
    for (int i = 0; i < m; ++i) sums[static_cast<size_t>(b)] += std::fabs(jac[static_cast<size_t>(b) * m + i]);
    mean += sums[static_cast<size_t>(b)] / n;
  }
  EXPECT_NEAR(avgsens, mean, 1e-4 * mean);
  for (int b = 0; b < n; ++b)
    EXPECT_NEAR(blocksens[static_cast<size_t>(b)], sums[static_cast<size_t>(b)] / mean, 1e-4) << b;
}

// ---- the first normal equations at every storage level -----------------------------------------------
// The steps of the stage up to the normal equations, with the storage level
// set as the memory would have chosen it.
int throughnormeq(DriverRun& run, int level, bool jacinmemory) {
  EXPECT_EQ(plotpositions(run), kOk);
  findsepmax(run);
  homogeneousstart(run, waterstart(run));
  int64_t table = 0;
  EXPECT_EQ(supporttable(run, table), kOk);
  EXPECT_EQ(lsqmethod(run, table), kOk);
  run.lsqmethod = level;
  run.jacinmemory = jacinmemory ? 1 : 0;
  const size_t n = static_cast<size_t>(run.nblocks);
  release(run, run.a.normeq);
  release(run, run.a.jacobian);
  if (level == 1) {
    EXPECT_TRUE(commit(run, run.a.normeq, (n + n * n) / 2 + 1));
  }
  EXPECT_EQ(flatnessfilter(run), kOk);
  int rhs = -1;
  EXPECT_EQ(firstjacobian(run, rhs), kOk);
  EXPECT_EQ(rhs, 0);
  return firstnormeq(run);
}

TEST_F(StartStage, FirstNormalEquationsAreJtWJAtEveryLevel) {
  struct Case {
    int level;
    bool jacinmemory;
    int dataconstr;
  };
  const Case cases[] = {{1, true, 0}, {2, true, 0}, {2, false, 1}, {3, false, 0}, {4, false, 1}, {5, false, 0}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << "level " << tc.level << " robust " << tc.dataconstr);
    invset.dataconstr = tc.dataconstr;
    DriverRun& r = setup(batch());
    ASSERT_EQ(throughnormeq(r, tc.level, tc.jacinmemory), 0);
    const int m = r.mdata, n = r.nblocks;
    const std::vector<float> J = floatsof(jacpath());
    ASSERT_EQ(J.size(), static_cast<size_t>(m) * n);
    const float* w = tc.dataconstr ? r.a.robustweight.data() : nullptr;
    auto expected = [&](int i, int k) {  // 0-based rows i, k
      double s = 0;
      for (int d = 0; d < m; ++d)
        s += static_cast<double>(J[static_cast<size_t>(i) * m + d]) * J[static_cast<size_t>(k) * m + d] *
             (w ? w[d] : 1.0f);
      return s;
    };
    const std::vector<double> H = doublesof(hesspath());
    ASSERT_EQ(H.size(), static_cast<size_t>(n) * (n + 1) / 2);
    size_t p = 0;
    for (int i = 0; i < n; ++i) {
      // Upper form by rows for levels 1 to 4, lower form for level 5.
      const int from = tc.level == 5 ? 0 : i, to = tc.level == 5 ? i : n - 1;
      for (int k = from; k <= to; ++k, ++p) {
        const double e = expected(i, k);
        EXPECT_NEAR(H[p], e, 1e-4 * std::fabs(e) + 1e-6) << i << "," << k;
        if (tc.level <= 3) {
          EXPECT_EQ(r.a.normeq[p], H[p]);  // held in memory too
        }
      }
    }
    EXPECT_EQ(r.a.jacobian.size(), 0u);  // released once the equations are formed
    finish();
  }
}

// ---- a right-hand side that could not be formed --------------------------------------------------------
TEST_F(StartStage, FailedRightHandSideIsReportedByRun) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  hl::usefakeclock(1000);
  char saveerr[kLsqMessageSize];
  msgsaveerr(saveerr, sizeof saveerr);
  // Outside batch runs: the composed message in a box.
  hl::cleartranscript();
  DriverRun& run = setup(batch());
  run.call.batchjobs = 0;
  EXPECT_EQ(rhsfailed(run), 1);
  EXPECT_EQ(run.road, kRoadError);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, saveerr);
  EXPECT_EQ(boxes()[0].caption, "Error Message");

  // A batch run in front: the status line, held for 3 s.
  hl::cleartranscript();
  DriverRun& job = setup(batch());
  const uint32_t before = plat::tickcount();
  rhsfailed(job);
  EXPECT_GE(plat::tickcount() - before, 3000u);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(std::string(currentstatustext()), "There has been an error in saving some information on the hard-disk.");

  // A batch run behind another window: the message dialog that closes itself.
  plat::Window other = plat::createwindow("UiTestMain", "other", plat::kStyleOverlappedWindow | plat::kStyleVisible,
                                          0, 0, 100, 100);
  hl::setforeground(other);
  hl::cleartranscript();
  rhsfailed(setup(batch()));
  const auto dialogs = hl::entries(plat::EventKind::dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, kMesspDiaBox);
  EXPECT_EQ(msgline2, "Error in saving information to disk");
  plat::destroywindow(other);
  hl::userealclock();
}

// ---- stops ------------------------------------------------------------------------------------------
// A window that presses Esc in the first pump after the status line begins
// with the text it is told (the pumps of a whole run vary with the threads).
class EscAtStatus {
 public:
  explicit EscAtStatus(const char* prefix) {
    state() = State{prefix, false};
    static const bool registered = [] {
      plat::WindowClass wc;
      wc.name = "EscAtStatusTest";
      wc.proc = &proc;
      return plat::registerclass(wc);
    }();
    EXPECT_TRUE(registered);
    w_ = plat::createwindow("EscAtStatusTest", "esc", plat::kStyleOverlappedWindow, plat::kUseDefault,
                            plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
    plat::showwindow(w_, plat::kShowNormal);  // hidden windows take no keys
    plat::setfocus(w_);
    hl::dispatchpending();
    plat::postmessage(w_, plat::kMsgUser, 0, 0);
  }
  ~EscAtStatus() {
    state().pressed = true;
    if (w_) plat::destroywindow(w_);
    hl::dispatchpending();
  }
  EscAtStatus(const EscAtStatus&) = delete;
  EscAtStatus& operator=(const EscAtStatus&) = delete;
  bool pressed() const { return state().pressed; }

 private:
  struct State {
    std::string prefix;
    bool pressed = false;
  };
  static State& state() {
    static State s;
    return s;
  }
  static plat::LResult proc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
    if (msg != plat::kMsgUser) return plat::defwindowproc(w, msg, wp, lp);
    State& s = state();
    if (s.pressed) return 0;
    if (std::string(currentstatustext()).rfind(s.prefix, 0) == 0) {
      s.pressed = true;
      hl::presskey(plat::kKeyEscape);
    } else {
      // A timer message ends this pump; the next pump sees this message again.
      plat::postmessage(w, plat::kMsgTimer, 0, 0);
      plat::postmessage(w, plat::kMsgUser, 0, 0);
    }
    return 0;
  }
  plat::Window w_ = nullptr;
};

TEST_F(StartStage, StopsEndTheRunWithoutTrailer) {
  struct Case {
    const char* what;
    const char* status;  // Esc in the first pump under this status line
    int jactype;         // 0: quasi-Newton from the start, so storage level 1
    bool finalreport;    // the stop after the normal equations reports the starting model
  };
  const Case cases[] = {
      {"before the first Jacobian", "Calculating flatness filter", 2, false},
      {"while the normal equations are read back (level 2)", "Calculating normal equations.", 2, false},
      {"once the normal equations are formed (level 1)", "Calculating normal equations.", 0, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    invset.jactype = tc.jactype;
    InversionRun c = batch();
    std::filesystem::remove(out.file("job.inv"));
    hl::cleartranscript();
    EscAtStatus esc(tc.status);
    DriverRun& run = setup(c);
    EXPECT_EQ(startstage(run), 1);
    EXPECT_TRUE(esc.pressed());
    EXPECT_EQ(run.road, kRoadStop);
    EXPECT_EQ(run.lsqmethod, tc.jactype == 0 ? 1 : 2);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Inversion terminated by user!");
    EXPECT_EQ(shown[0].caption, "Message");
    // Nothing under the results file's name: no data part, no trailer.
    EXPECT_FALSE(plat::fileexists(out.file("job.inv").c_str()));
    const std::string status = currentstatustext();
    EXPECT_EQ(status.rfind("Final Iteration 0 : RMS Error", 0) == 0, tc.finalreport) << status;
  }
  // Without a stop the same run writes its data part, which waits beside
  // the name for the first block.
  invset.jactype = 0;
  DriverRun& run = setup(batch());
  EXPECT_EQ(startstage(run), kOk);
  EXPECT_EQ(run.lsqmethod, 1);
  EXPECT_FALSE(plat::fileexists(out.file("job.inv").c_str()));
  EXPECT_NE(resultstest::waitingdatapart(out.file("job.inv")).find("INVERSION RESULTS"), std::string::npos);
}

}  // namespace
