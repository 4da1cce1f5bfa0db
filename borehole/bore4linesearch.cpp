// The line search of the cross-borehole resistivity step: the misfit
// predicted along the change from the log residuals of the start and of the
// step and one pass over the Jacobian, the step it chooses, and its forward
// modelling, which also renews the Jacobian.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "borehole/bore4iter.h"
#include "borehole/borestep.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/iterstep.h"
#include "lsq/linesearch.h"
#include "lsq/misfit.h"
#include "platform/platform.h"

namespace {

// ln(observed / calculated) of every datum.
void logresiduals(const Bore4DriverRun& r, const float* calc, float* out) {
  float percent = 0;
  calrms(nullptr, 0, 0, r.mdata, out, r.s.ares.data(), calc, &percent);
}

int failed(Bore4DriverRun& r, DriverRoad road) {
  r.road = road;
  return 1;
}

}  // namespace

int borejacobianproduct(Bore4DriverRun& r, const char* jacfile, int64_t rows, const float* change, float* t) {
  JacobianPass p;
  p.jacfile = jacfile;
  p.lsqmethod = r.storage.level;
  p.mdata = r.mdata;
  p.nblocks = r.nblocks;
  p.rows = rows;
  const int rc = jacobianpass(p, change, t);
  if (rc == kOk) return kOk;
  if (rc == kPassNoMemory) nomemory(r);
  if (rc == kPassUnopened || rc == kPassShort) {
    msgbeep();
    showstatus(rc == kPassUnopened ? "Error in opening Jacobian matrix file." : "Error in reading Jacobian matrix file.");
  }
  return failed(r, kRoadError);
}

namespace {

// The Jacobian of the line-search model becomes the one of the next
// iteration only when its modelling wrote it.
void takejacobian(const Bore4DriverRun& r) {
  plat::deletefile(r.call.jacfile.c_str());
  plat::renamefile(r.call.jacnewfile.c_str(), r.call.jacfile.c_str());
}

}  // namespace

int bore4linesearch(Bore4DriverRun& r) {
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks);
  std::vector<float> r0(m), r1(m), t(m);
  logresiduals(r, r.calcstart.data(), r0.data());
  logresiduals(r, r.calc.data(), r1.data());
  const int64_t rows = linesearchrows(borebudget(), r.mdata, r.nblocks, r.nblocks / 2);
  if (borejacobianproduct(r, r.call.jacfile.c_str(), rows, r.change.data(), t.data()) != kOk) return 1;
  float best = 1.0f;
  const float predicted = linesearchminimum(r.mdata, r0.data(), r1.data(), t.data(), &best);
  const float step = borelinestep(borestepstate(r), best, predicted);
  if (step == 0.0f) return kOk;

  const std::vector<float> keptmodel(r.model.data(), r.model.data() + n);
  const std::vector<float> keptcalc(r.calc.data(), r.calc.data() + m);
  const float misfitbefore = r.misfit;
  applychange(r.nblocks, r.modelstart.data(), r.change.data(), step, r.model.data());
  bool jacobian = false;
  const int rc = boreforward(r, r.model.data(), r.calc.data(), r.jacobian ? r.call.jacnewfile.c_str() : nullptr,
                             &jacobian);
  if (jacobian) takejacobian(r);
  if (rc != kOk) return 1;
  r.misfit = boremisfit(r, r.calc.data(), r.resid.data(), &r.percent);
  if (r.misfit <= misfitbefore && r.percent >= 0) return kOk;
  msgbeep();
  showstatus("Line search failed!");
  std::copy(keptmodel.begin(), keptmodel.end(), r.model.data());
  std::copy(keptcalc.begin(), keptcalc.end(), r.calc.data());
  r.misfit = boremisfit(r, r.calc.data(), r.resid.data(), &r.percent);
  if (r.percent >= 0) return kOk;
  msgbeep();
  r.negative = true;
  listnegative(r, "negres4.txt");
  return failed(r, kRoadCheck);
}
