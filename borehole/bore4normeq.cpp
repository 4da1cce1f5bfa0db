// The normal equations of the cross-borehole inversion: the first ones with
// the start of the iterations, and those of every next iteration, formed by
// the steps the surface drivers use (invert/normeqjob.h).
#include <algorithm>

#include "borehole/bore4iter.h"
#include "borehole/print4.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/driverrun.h"
#include "invert/normeqjob.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

int64_t borebudget() { return std::max<int64_t>(getmemlimit() - 524288, 0); }

bool bore4arrays(Bore4DriverRun& r) {
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks);
  if (takebuffer(r.rhs, n, 0.0) && takebuffer(r.robustweight, m, 1.0f) && takebuffer(r.reference, n, 0.0f) &&
      takebuffer(r.modelstart, n, 0.0f) && takebuffer(r.calcstart, m, 0.0f) && takebuffer(r.change, n, 0.0f))
    return true;
  nomemory(r);
  r.road = kRoadError;
  return false;
}

namespace {

// The robust data switch of the right-hand side and the solve: in the first
// iteration the L1 norm of the set-up, later the setting.
int dataswitch(const Bore4DriverRun& r) { return r.iter <= 1 ? r.robustdata : (r.set.dataconstr > 0 ? 1 : 0); }

NormEqJob borejob(Bore4DriverRun& r) {
  NormEqJob j;
  j.lsqmethod = r.storage.level;
  j.jacinmemory = r.storage.keepmatrix ? 1 : 0;
  j.mdata = r.mdata;
  j.nblocks = r.nblocks;
  j.incomplete_solve = r.set.incomplete_solve;
  j.jacfile = r.call.jacfile.c_str();
  j.hessfile = r.call.hessfile.c_str();
  j.weighted = dataswitch(r);
  j.weights = j.weighted ? r.robustweight.data() : nullptr;
  j.jacobian = &r.jacmem;
  j.normeq = &r.normeq;
  j.owner = r.call.hwnd;
  j.cutoff = r.rhscutoff;
  j.resid = r.resid.data();
  j.rhs = r.rhs.data();
  j.freebytes = borebudget();
  return j;
}

int failed(Bore4DriverRun& r) {
  r.road = kRoadError;
  return 1;
}

}  // namespace

int boreformed(Bore4DriverRun& r, const NormEqJob& j, int code) {
  r.storage.level = j.lsqmethod;
  r.jacmem.reset();
  switch (code) {
    case kOk:
      r.matrixready = r.set.incomplete_solve <= 1 && r.storage.level <= 3;
      return kOk;
    case kStopped:
    case kNormEqStopAsked:
      return bore4stop(r);
    case kNormEqNoMemory:
      nomemory(r);
      return failed(r);
    default:
      return failed(r);
  }
}

namespace {

// The data part of the results file and the start of the iterations.
int startiterations(Bore4DriverRun& r) {
  if (bore4results(r) != kOk) return 1;
  boresectionscale(r);
  r.fmarq = r.set.dampinit;
  r.ipdamping = r.set.ipdamp * r.set.dampinit;
  showstatus("Inversion");
  if (r.set.limitres == 1) borereference(r);
  return kOk;
}

}  // namespace

int bore4results(Bore4DriverRun& r) {
  Print4Call p;
  p.path = r.resultpath.c_str();
  p.s = &r.s;
  p.e = r.e;
  p.m = &r.m;
  p.iteration = r.iter;
  p.invvariable = r.set.invvariable;
  p.dataconstr = r.set.dataconstr;
  p.iptype = r.s.iptype;
  p.rms = r.misfit;
  p.calc = r.calc.data();
  p.calcip = r.s.iptype > 0 ? r.ipcalc.data() : nullptr;
  p.model = r.model.data();
  p.modelip = r.s.iptype > 0 ? r.ipmodel.data() : nullptr;
  p.ipmisfit = r.s.iptype > 0 ? &r.itermisfitip[static_cast<size_t>(r.iter)] : nullptr;
  if (print4(p) == 0) {
    r.filestarted = true;
    if (r.iter >= 1) ++r.blockswritten;  // iteration 0 is the data part
    return kOk;
  }
  // A block that could not be written would leave a gap in the file.
  resultswritefailed(r.call.hwnd, r.call.hdc, r.call.batchjobs, r.resultpath, nullptr, r.textrow, r.lineheight);
  return failed(r);
}

int bore4firstnormeq(Bore4DriverRun& r) {
  const int level = r.storage.level, m = r.mdata, n = r.nblocks;
  const bool forms = r.set.incomplete_solve < 2;
  if (forms) showstatus("Calculating normal equations.");
  // Levels 1 and 2 read the Jacobian into the memory the plan committed.
  float* jacobian = nullptr;
  if (level <= 2) {
    const size_t size = static_cast<size_t>(m) * static_cast<size_t>(n) + 1;
    if (r.jacmem.size() < size && !r.jacmem.allocate(size)) {
      nomemory(r);
      return failed(r);
    }
    if (loadjacob(r.call.jacfile.c_str(), r.jacmem.data(), m, n) != 0) return failed(r);
    jacobian = r.jacmem.data();
  } else if (forms) {
    showstatus(level == 5 ? "Normal equations being computed." : "Computing normal equations.");
  }
  NormEqJob j = borejob(r);
  if (calrhs(j.weights, j.cutoff, j.weighted, j.jacfile, n, m, jacobian, j.resid, j.rhs, j.freebytes) != 0) {
    r.jacmem.reset();
    return failed(r);
  }
  j.texts.streamed = "Calculating normal equations..";
  if (boreformed(r, j, formfirstnormeq(j)) != kOk) return 1;
  if (quitflag != 0 || pumpmsg() != 0) return bore4stop(r);
  return startiterations(r);
}

int bore4nextnormeq(Bore4DriverRun& r) {
  r.clock = plat::tickcount();
  NormEqJob j = borejob(r);
  j.texts.start = "Recalculating normal equations.";
  j.texts.streamed = "Recalculating normal equations.";
  j.texts.lower = "Normal equations being computed.";
  int code = formnextnormeq(j);
  if (code == kOk) code = loadnextnormeq(j);
  return boreformed(r, j, code);
}
