// Fixture of deconsip's tests: the driver fixture of the surface drivers with
// the stages after the set-up replaced by a record of the run state there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "invert/drivertestutil.h"
#include "lsq/workfiles.h"
#include "sip/cylmodel.h"
#include "sip/deconsip.h"

namespace deconsiptest {

namespace hl = plat::headless;

// What the run state held where the set-up hands over to the stages.
struct SeamRecord {
  int reached = 0;
  int finals = 0;
  int nfreq = 0, meanabs = 0, dataconstr = 0, lsqmethod = 0, layerstride = 0, invvariable = 0, cylsign = 0;
  int nodex = 0, nodez = 0, ne = 0, sepmax = 0;
  int64_t committed = 0;
  float sumrt = 0, rmslog = 0, refres = 0;
  std::vector<float> weights, model, blockweight, colsp, calc, obs, datfac, resid;
  std::vector<double> rhs, normeq;
  std::vector<float> jacobian;  // the JacobianFile, parameter-major
  std::vector<double> hessian;  // the HessianFile
  std::string datapart;         // the data part waiting beside the results name for its first block
};

// Wenner data round a cylinder of the given electrodes (spacings 1 to 3, the
// later ones wrapping past the last electrode), modelled with the given rings
// of blocks (the rings setmodelcyl makes; the layout's ring count).
inline int cylinderline(resultstest::SmallRun& line, int electrodes, int rings) {
  SurveyData& s = line.s;
  line.head("Core", kWenner, 1.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 3; ++a)
    for (int x = 1; x <= electrodes; x += a) data.push_back({x, a, 1, {1.0f}});
  line.standard(data);
  s.iss = electrodes;
  s.cylflag = 1;
  s.cylradius = 1.0f;
  ModelGeometry& g = line.g;
  g.stride = 2 * electrodes + 1;
  g.nlayers = setmodelcyl(0.5f, 1.025f, g.xblockf.data(), g.stride, &g.nblocks, g.nblay.data(), electrodes,
                          g.zd.data(), rings);
  return g.nlayers;
}

class DeconsipTest : public drivertest::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    hl::setdiskfree(int64_t{1} << 40);
    hl::usefakeclock(1000);  // the notices' pauses pass at once
    invset.incrm = 2;  // the line's own layers: no support file is looked for
    sipstages.stages = [this](DriverRun& run) { record(run); };
    sipstages.finalsections = [this](DriverRun&) { ++seam.finals; };
  }
  void TearDown() override {
    sipstages = SipStages{};
    hl::userealclock();
    DriverTest::TearDown();
  }
  template <class T>
  static std::vector<T> copyof(const plat::WorkBuffer<T>& b, size_t count) {
    return count <= b.size() ? std::vector<T>(b.data(), b.data() + count) : std::vector<T>();
  }
  void record(DriverRun& run) {
    const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
    ++seam.reached;
    seam.nfreq = run.nfreq;
    seam.meanabs = run.meanabs;
    seam.dataconstr = invset.dataconstr;
    seam.lsqmethod = run.lsqmethod;
    seam.layerstride = run.layerstride;
    seam.invvariable = run.set.invvariable;
    seam.cylsign = run.cylsign;
    seam.nodex = run.mesh.nodex;
    seam.nodez = run.mesh.nodez;
    seam.ne = run.mesh.ne;
    seam.sepmax = run.sepmax;
    seam.committed = run.committed;
    seam.sumrt = run.sumrt;
    seam.rmslog = run.rmslog;
    seam.refres = run.refres;
    seam.weights = copyof(run.a.dataweight, run.a.dataweight.size());
    seam.model = copyof(run.a.model, n);
    seam.blockweight = copyof(run.a.blockweight, n);
    if (run.mesh.nodex > 1) seam.colsp = copyof(run.mesh.colsp, static_cast<size_t>(run.mesh.nodex - 1));
    seam.calc = copyof(run.a.calc, m);
    seam.obs = copyof(run.a.obs, m);
    seam.datfac = copyof(run.a.datfac, m);
    seam.resid = copyof(run.a.resid, m);
    seam.rhs = copyof(run.a.rhs, n);
    seam.normeq = copyof(run.a.normeq, run.a.normeq.size());
    const std::string waiting = resultstest::waitingfile(run.resultpath);
    seam.datapart = waiting.empty() ? std::string() : resultstest::filetext(waiting);
    if (!readfiles) return;
    seam.jacobian.assign(m * n, 0.0f);
    if (loadjacob(run.call.jacfile.c_str(), seam.jacobian.data(), run.mdata, run.nblocks) != 0) seam.jacobian.clear();
    seam.hessian.assign((n * n + n) / 2, 0.0);
    if (loadhess(run.call.hessfile.c_str(), seam.hessian.data(), run.nblocks) != 0) seam.hessian.clear();
  }
  // A Wenner line of 12 electrodes (unit spacing 1, spacings 1 to 3, every
  // value the given one) over a 4-layer model of 11 blocks, in place of the
  // driver fixture's line.
  void twelveline(const char* title, float value) {
    line.head(title, kWenner, 1.0f, 0.0f);
    std::vector<resultstest::StdDatum> data;
    for (int a = 1; a <= 3; ++a)
      for (int first = 1; first + 3 * a <= 12; ++first) data.push_back({first, a, 1, {value}});
    line.standard(data);
    line.s.iss = 12;
    line.layers({0.5f, 1.05f, 1.66f, 2.33f}, {{4, 7, 10}, {5, 9}, {7}, {7}});
    elecx.clear();
    elecz.clear();
    for (int i = 0; i < 12; ++i) {
      elecx.push_back(static_cast<float>(11 - i));  // last electrode first
      elecz.push_back(0.0f);
    }
  }
  // A run whose results file is named by a batch job.
  InversionRun batchcall() {
    InversionRun c = call();
    c.batchjobs = 1;
    resultfile = out.file("job.inv");
    return c;
  }
  // Each allocation of a run failing in turn: the set-up's own arrays come
  // first, then those of the starting model and the first linearisation (a
  // sample of these: each run models). Nothing stays allocated; an
  // allocation the run can do without (a lower storage level) lets it go
  // on, every other one is reported, in a box or (batch modelling) on the
  // status line.
  void failingallocations() {
    const uint64_t live = plat::workbyteslive();
    const long before = plat::workalloccount();
    EXPECT_EQ(deconsip(batchcall()), 1);
    const long total = plat::workalloccount() - before;
    ASSERT_GT(total, 10);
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
      if (seam.reached == 0) {
        EXPECT_FALSE(boxes().empty() && hl::entries(plat::EventKind::status).empty());
      }
    }
  }

  SeamRecord seam;
  bool readfiles = false;  // the seam also reads the JacobianFile and the HessianFile
};

}  // namespace deconsiptest
