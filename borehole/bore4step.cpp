// One resistivity step of the cross-borehole inversion: the start of the
// iteration, the damped solve, the clamped update with its forward
// modelling, the damping trial and the step reduction.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "borehole/bore4iter.h"
#include "borehole/borestep.h"
#include "borehole/deconbor.h"
#include "borehole/flatfilbor.h"
#include "borehole/printnegres.h"
#include "data/numeric.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/calresis.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/startmodel.h"
#include "lsq/choldisk.h"
#include "lsq/lsqsolve.h"
#include "lsq/misfit.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "state/inversionsettings.h"

namespace {

// Callers pass on any result other than kOk, so the road must be set before returning 1: it alone
// tells how the run ended.
int ending(Bore4DriverRun& r, DriverRoad road) {
  r.road = road;
  return 1;
}

bool stoprequest() { return quitflag != 0 || pumpmsg() != 0; }

// The steps' status line with the misfit in percent.
void rmsstatus(const Bore4DriverRun& r, const char* format) {
  char text[96];
  std::snprintf(text, sizeof text, format, r.iter, static_cast<double>(100.0f * r.misfit));
  showstatus(text);
}

}  // namespace

// A snapshot by value: take it after misfit and negative have been updated. trial and the end of
// bore4step therefore each build their own.
BoreStepState borestepstate(const Bore4DriverRun& r) {
  BoreStepState s;
  s.iter = r.iter;
  s.linesearch = r.set.linesearch;
  s.misfitstart = r.misfitstart;
  s.misfit = r.misfit;
  s.convlimit = r.set.convlimit;
  s.lsrmschange = r.set.lsrmschange;
  s.negative = r.negative;
  return s;
}

// The list goes into the folder of the Jacobian file, under the given name.
void listnegative(const Bore4DriverRun& r, const char* name) {
  const std::string path = joinpath(splitpath(r.call.jacfile).folder, name);
  printnegres(path.c_str(), r.mdata, r.s.ares.data(), r.calc.data(), r.geofac.data(), r.call.hwnd);
}

namespace {

void waitcursor(const Bore4DriverRun& r) {
  // The cursor is changed only while the main window is in front, so that work in another window
  // keeps its own.
  if (plat::getforegroundwindow() == r.call.hwnd) plat::setcursor(plat::Cursor::wait);
}

// ln(maxchange): the largest change of ln rho in one iteration.
float changelimit(const Bore4DriverRun& r) { return std::log(r.set.maxchange); }

}  // namespace

// Fills resid as well as returning the misfit. A negative percent is the signal for calculated
// values that were not positive, which update, trial and reduce test.
float boremisfit(const Bore4DriverRun& r, const float* calc, float* resid, float* percent) {
  return calrms(r.weight.data(), r.set.invvariable, r.set.dataconstr, r.mdata, resid, r.s.ares.data(), calc,
                percent);
}

// Models any block model into a calc array of mdata values that the caller supplies, which lets
// trial work on its own arrays. r.sigma is shared and is overwritten on each call, so it belongs
// to the model passed last.
int boreforward(Bore4DriverRun& r, const float* model, float* calc, const char* jacpath, bool* jacobian) {
  mapblocksbor(r.m.blockleft.data(), r.m.layertop.data(), r.m.ncol, model, r.m.nlayers, r.m.nblay.data(),
               r.sigma.data());
  BoreholeForward f = modelling(r, model, jacpath ? 1 : 0);
  f.appres = calc;
  if (jacpath) f.jacpath = jacpath;
  // A model value that is not a positive number has no modelling; values
  // the modelling could not make numbers of fail it.
  int rc = allpositive(model, r.nblocks) ? runboremodelling(f) : kModelNotFinite;
  if (rc == 0 && !allfinite(calc, r.mdata)) rc = kModelNotFinite;
  // Set before the returns below, so after a failure or a stop the caller reads false and does not
  // take the file for a valid Jacobian.
  if (jacobian) *jacobian = rc == 0 && jacpath && f.jacreq != 0;
  if (rc == kStopped) return bore4stop(r);
  if (rc != 0) {
    msgbeep();
    apperrmsg(r.call.batchjobs != 0 ? 1 : 0, r.call.hwnd, statuswnd.wnd);
    return ending(r, kRoadError);
  }
  // The geometric correction is applied in place and once, after the checks; on the failure paths
  // calc stays uncorrected.
  for (int i = 0; i < r.mdata; ++i) calc[i] *= r.geocorr[static_cast<size_t>(i)];
  if (stoprequest()) return bore4stop(r, false);
  return kOk;
}

void borereference(Bore4DriverRun& r) {
  const size_t n = static_cast<size_t>(r.nblocks);
  // With reftype 1 the reference is the geometric mean in the first iteration, is replaced by the
  // current model in the second, and is then left alone, as neither branch applies. With reftype 0
  // each call takes the mean again: blocks of 10 and 1000 give 100. The call in trial comes after
  // update, so it sees the updated model.
  if (r.set.reftype == 1 && r.iter == 2) {
    std::copy(r.model.data(), r.model.data() + n, r.reference.data());
  } else if (r.set.reftype == 0 || r.iter <= 1) {
    std::fill(r.reference.data(), r.reference.data() + n, geometricmean(r.model.data(), r.nblocks));
  }
}

BoreSolveInputs boreresistivityinputs(const Bore4DriverRun& r) {
  BoreSolveInputs in;
  in.rhs = r.rhs.data();
  in.fval = r.fval.data();
  in.frow = r.frow.data();
  in.fcol = r.fcol.data();
  // The start model, not r.model: by the time trial solves, update has already overwritten
  // r.model, and both solves must refer to the same starting point.
  in.model = r.modelstart.data();
  in.jacfile = r.call.jacfile.c_str();
  in.hessfile = r.call.hessfile.c_str();
  // Has to follow the same rule as dataswitch in the normal equations, so that the right-hand side
  // and the solve use the same data norm.
  in.robust = r.iter <= 1 ? r.robustdata : (r.set.dataconstr > 0 ? 1 : 0);
  in.weights = r.robustweight.data();
  in.extradamp = r.blockdamp.data();
  return in;
}

int boresolve(Bore4DriverRun& r, float damping, float* dx, bool trial) {
  return boresolve(r, damping, dx, trial, boreresistivityinputs(r));
}

// Three ways to solve: the packed matrix in memory (levels up to 3), lsqsolve without a matrix
// when incomplete_solve is above 1, whatever the level, or a solve from the HessianFile at the
// higher levels, where level 5 has its own routine. The result goes to dx, and r.change is touched
// only if the caller passes it.
int boresolve(Bore4DriverRun& r, float damping, float* dx, bool trial, const BoreSolveInputs& in) {
  const InversionSettings& c = r.set;
  const int level = r.storage.level;
  const bool inmemory = c.incomplete_solve > 1 || level <= 3;
  const bool matrix = c.incomplete_solve <= 1 && level <= 3;
  LsqSystem s;
  s.n = r.nblocks;
  s.fmarq = damping;
  s.rhs = in.rhs;
  s.dx = dx;
  s.fval = in.fval;
  s.frow = in.frow;
  s.fcol = in.fcol;
  s.model = in.model;
  s.filtertype = r.filtertype;
  s.linear = in.ip ? 1 : 0;
  // The range limits apply to resistivities only; an IP solve switches them off.
  s.limitres = in.ip ? 0 : c.limitres;
  s.upperlimit = c.upperlimit;
  s.lowerlimit = c.lowerlimit;
  s.reference = r.reference.data();
  s.extradamp = in.extradamp;
  // The IP step's damping trial passes the switch at every level.
  const bool occam = in.ip ? trial || !inmemory : trial && !inmemory;
  s.marqoccam = occam ? c.marqoccam : 0;
  LsqIncomplete cg;
  cg.incomplete_solve = c.incomplete_solve;
  cg.robust = in.robust;
  cg.dataweights = in.weights;
  cg.lsqmethod = level;
  cg.jacobianpath = in.jacfile;
  cg.mdata = r.mdata;

  int rc = 0;
  if (inmemory) {
    // The factor of an earlier solve is of no use: the HessianFile keeps the matrix.
    if (matrix && !r.matrixready) {
      const size_t packed = static_cast<size_t>(r.nblocks) * (static_cast<size_t>(r.nblocks) + 1) / 2 + 1;
      if (r.normeq.size() < packed && !r.normeq.allocate(packed)) rc = 1;
      if (rc == 0) rc = loadhess(in.hessfile, r.normeq.data(), r.nblocks);
    }
    s.matrix = matrix ? r.normeq.data() : nullptr;
    if (rc == 0) rc = lsqsolve(s, cg);
  } else if (level == 5) {
    rc = lsqcholdiskw(s, in.hessfile, r.call.hwnd);
  } else {
    rc = lsqcholdisk(s, in.hessfile, r.call.hwnd);
  }
  // Cleared on success and failure alike, because the solve has used up the matrix; releasing it
  // also frees its memory before the forward modelling.
  r.matrixready = false;
  r.normeq.reset();
  // A stop is tested before the error code, so a solve broken off by the user is not reported as a
  // solver failure.
  if (stoprequest() || rc == kStopped) return bore4stop(r);
  if (rc != 0) {
    solverfailurereport(r.call.batchjobs, r.call.hwnd);
    return ending(r, kRoadError);
  }
  return kOk;
}

namespace {

// Steps 1 to 4: kOk to solve.
int startstep(Bore4DriverRun& r) {
  // Raised first, since borereference, the filter rebuild and the choice of data norm all depend
  // on the new number.
  ++r.iter;
  tracelogf(traceflag, "Start iter %d\n", r.iter - 1);
  // The cutoff shrinks by a quarter per iteration down to datacutoff. From 10 times that value it
  // goes to 7.5, then 5.6, and reaches the floor in the ninth iteration.
  r.rhscutoff = std::max(0.75f * r.rhscutoff, r.set.datacutoff);
  r.negative = false;
  r.misfitstart = r.misfit;
  if (stoprequest()) return bore4stop(r);
  waitcursor(r);
  // Both copies must be made before update overwrites calc and model; update, trial and reduce all
  // apply their change to modelstart.
  std::copy(r.calc.data(), r.calc.data() + r.mdata, r.calcstart.data());
  std::copy(r.model.data(), r.model.data() + r.nblocks, r.modelstart.data());
  // The first iteration keeps the filter from the set-up. Later ones, with a robust model
  // constraint, rebuild it from the logarithms of the current model.
  if (r.iter >= 2 && r.set.robustmodel > 0) {
    std::vector<float> logmodel(static_cast<size_t>(r.nblocks));
    for (int i = 0; i < r.nblocks; ++i) logmodel[static_cast<size_t>(i)] = std::log(r.model[static_cast<size_t>(i)]);
    // flatfilbor takes fcap by address, so the full capacity is put back before each rebuild.
    r.fcap = static_cast<int>(r.fval.size());
    if (flatfilbor(logmodel.data(), r.set.modelcutoff, r.set.robustmodel, r.set.boremodel, r.set.boredamp, r.e.nbore,
                   r.m.xlocbor.data(), r.storage.level, r.m.nblay.data(), r.nblocks, r.m.nlayers, r.set.vhratio,
                   r.fval.data(), r.frow.data(), r.fcol.data(), &r.fcap) != 0)
      return ending(r, kRoadError);
  }
  if (r.set.limitres == 1) borereference(r);
  return kOk;
}

// Steps 7 and 8: the clamped change from the start model, its modelling and misfit.
int update(Bore4DriverRun& r) {
  // The limit is in ln rho: a maxchange of 10 gives about 2.3. Clamping comes before the change is
  // applied, so the modelling never sees the unclamped step.
  clampchange(r.nblocks, r.change.data(), changelimit(r));
  applychange(r.nblocks, r.modelstart.data(), r.change.data(), 1.0f, r.model.data());
  if (boreforward(r, r.model.data(), r.calc.data()) != kOk) return 1;
  r.misfit = boremisfit(r, r.calc.data(), r.resid.data(), &r.percent);
  if (r.percent < 0) {
    msgbeep();
    r.negative = true;
    // The raised damping, 0.1 becoming 0.21 for example, is what trial starts from; the negative
    // flag makes bore4step run that trial whatever optdamp says.
    r.fmarq *= 2.1f;
  }
  tracelogf(traceflag, "Start iter %d rms %6.2f\n", r.iter, static_cast<double>(100.0f * r.misfit));
  rmsstatus(r, "Iteration %d : RMS Error %6.2f");
  return kOk;
}

// Step 10: the second damping factor, taken when it does better or a value
// was not positive.
int trial(Bore4DriverRun& r) {
  const size_t n = static_cast<size_t>(r.nblocks), m = static_cast<size_t>(r.mdata);
  const float damping = boretrialdamping(borestepstate(r), r.fmarq);
  if (r.set.limitres == 1) borereference(r);
  // The trial works on local arrays, so a rejected one leaves the model, calculated values,
  // residuals and change of update in place.
  plat::WorkBuffer<float> dx, model, calc, resid;
  if (!takebuffer(dx, n, 0.0f) || !takebuffer(model, n, 0.0f) || !takebuffer(calc, m, 0.0f) ||
      !takebuffer(resid, m, 0.0f)) {
    nomemory(r);
    return ending(r, kRoadError);
  }
  if (boresolve(r, damping, dx.data(), true) != kOk) return 1;
  clampchange(r.nblocks, dx.data(), changelimit(r));
  applychange(r.nblocks, r.modelstart.data(), dx.data(), 1.0f, model.data());
  if (boreforward(r, model.data(), calc.data()) != kOk) return 1;
  float percent = 0;
  const float misfit = boremisfit(r, calc.data(), resid.data(), &percent);
  if (percent < 0) r.negative = true;
  // The flag may come from update or from the line above, so the trial also replaces the first
  // result when either had values that were not positive. Otherwise the misfit must be strictly
  // lower.
  if (misfit < r.misfit || r.negative) {
    std::copy(model.data(), model.data() + n, r.model.data());
    std::copy(dx.data(), dx.data() + n, r.change.data());
    std::copy(calc.data(), calc.data() + m, r.calc.data());
    std::copy(resid.data(), resid.data() + m, r.resid.data());
    r.misfit = misfit;
    r.percent = percent;
    // The damping follows the accepted step; after a rejected trial fmarq stays as update left it.
    r.fmarq = damping;
    rmsstatus(r, "Iteration %d : RMS Error %6.2f");
  }
  return kOk;
}

// Step 11: the step shortened by the golden ratio (twice after non-positive
// values); values still not positive end the inversion, by an error: the
// trailer of the model of the step follows, but the run failed.
int reduce(Bore4DriverRun& r) {
  showstatus("Optimising parameter change vector.");
  const float factor = r.negative ? kGoldenRatio * kGoldenRatio : kGoldenRatio;
  // The change is a logarithm, so scaling it takes a root of the resistivity ratio: a factor of
  // 0.5 would turn a hundredfold change into a tenfold one. It is shortened in place and applied
  // again from modelstart, so change and model stay consistent.
  for (int i = 0; i < r.nblocks; ++i) r.change[static_cast<size_t>(i)] *= factor;
  applychange(r.nblocks, r.modelstart.data(), r.change.data(), 1.0f, r.model.data());
  if (boreforward(r, r.model.data(), r.calc.data()) != kOk) return 1;
  r.misfit = boremisfit(r, r.calc.data(), r.resid.data(), &r.percent);
  if (r.percent < 0) {
    msgbeep();
    listnegative(r, "negres3.txt");
    plat::messagebox(r.call.hwnd,
                     "The program will now give up and\nexit from the inversion subroutine.\nPlease remove the bad "
                     "datum points\nfrom your data set and try again.",
                     "Message", plat::kMbOk | plat::kMbIconWarning);
    return ending(r, kRoadCheck);
  }
  rmsstatus(r, "Iteration %d  RMS error %6.2f");
  return kOk;
}

}  // namespace

// Runs the step in a fixed order: start, solve, update, then trial and reduce if needed, and the
// line search last. Each stage judges the misfit, percent and negative flag left by the one
// before, and any result other than kOk ends the step at once.
int bore4step(Bore4DriverRun& r) {
  if (startstep(r) != kOk) return 1;
  tracelogf(traceflag, "Solve ls\n");
  showstatus("Solving resistivity least-squares equation.");
  if (boresolve(r, r.fmarq, r.change.data(), false) != kOk) return 1;
  if (update(r) != kOk) return 1;
  // Besides the setting and non-positive values, the second iteration forces a trial with a robust
  // model constraint, as it is the first to use the rebuilt filter.
  if ((r.set.optdamp == 1 || r.negative || (r.iter == 2 && r.set.robustmodel > 0)) && trial(r) != kOk) return 1;
  // Judged on whichever of the two solutions was kept. An unchanged misfit does not shorten the
  // step.
  if ((r.misfit > r.misfitstart || r.percent < 0) && reduce(r) != kOk) return 1;
  // Used for the trace only. A misfit going from 0.20 to 0.15 gives 25, and a rise also shows as
  // positive; a start misfit of 0 gives 0 instead of a division by zero.
  const float changerms =
      r.misfitstart > 0 ? std::fabs(r.misfitstart - r.misfit) * 100.0f / r.misfitstart : 0.0f;
  tracelogf(traceflag, "Start iter %d rms %6.2f changerms %8.4f\n", r.iter, static_cast<double>(100.0f * r.misfit),
            static_cast<double>(changerms));
  // The state is built afresh here, as trial and reduce may have changed the misfit since the last
  // snapshot.
  if (borelinesearchwanted(borestepstate(r))) return bore4linesearch(r);
  return kOk;
}
