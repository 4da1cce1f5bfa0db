// One resistivity iteration of a surface driver: the start of the iteration,
// the damped least-squares solve, the clamped update and its forward
// modelling, the optimised-damping trial and the shortened step; the line
// search follows in steplinesearch.cpp.
//
// kalvrn8 (DriverKind::ip) takes the same road with its differences: both
// iteration limits tested at the start, its own solve texts and solver mode,
// no check of the calculated values, a trial without the floor test that
// never lowers the floor, and no trace lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/calresis.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "invert/timelapse.h"
#include "lsq/choldisk.h"
#include "lsq/flatfilter.h"
#include "lsq/lsqsolve.h"
#include "lsq/messages.h"
#include "lsq/misfit.h"
#include "lsq/workfiles.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

// ---- services of the step --------------------------------------------------------------------
int stepdataswitch(const DriverRun& run) {
  if (run.series) return run.series->dataswitch;
  return run.iter == 1 ? run.meanabs : run.set.dataconstr;
}

const float* stepobserved(const DriverRun& run) {
  return run.series ? run.series->observed : run.call.data->ares.data();
}
const std::string& stepjacfile(const DriverRun& run) { return run.series ? run.series->jacfile : run.call.jacfile; }
const std::string& stephessfile(const DriverRun& run) {
  return run.series ? run.series->hessfile : run.call.hessfile;
}

bool readingpresent(const DriverRun& run, int k, int i) {
  if (run.ntimes <= 1) return true;
  return run.call.data->ares[static_cast<size_t>(k) * static_cast<size_t>(run.mdata) + static_cast<size_t>(i)] != 0.0f;
}

int missingreadings(const DriverRun& run, int k) {
  int missing = 0;
  for (int i = 0; i < run.mdata; ++i) missing += readingpresent(run, k, i) ? 0 : 1;
  return missing;
}

int stepseries(const DriverRun& run) { return run.series ? run.series->k : 0; }

bool steppresent(const DriverRun& run, int i) { return readingpresent(run, stepseries(run), i); }

std::vector<float> steppresence(const DriverRun& run) {
  std::vector<float> present;
  if (missingreadings(run, stepseries(run)) == 0) return present;
  present.resize(static_cast<size_t>(run.mdata));
  for (int i = 0; i < run.mdata; ++i) present[static_cast<size_t>(i)] = steppresent(run, i) ? 1.0f : 0.0f;
  return present;
}

float presentmisfit(const DriverRun& run, const float* weights, int form, int norm, const float* observed,
                    const float* calc, float* resid, float* percent) {
  if (missingreadings(run, stepseries(run)) == 0)
    return calrms(weights, form, norm, run.mdata, resid, observed, calc, percent);
  // The readings the series has, gathered for calrms.
  std::vector<float> d, c, wt, r;
  std::vector<int> at;
  for (int i = 0; i < run.mdata; ++i) {
    resid[i] = 0.0f;
    if (!steppresent(run, i)) continue;
    at.push_back(i);
    d.push_back(observed[i]);
    c.push_back(calc[i]);
    wt.push_back(weights ? weights[i] : 1.0f);
  }
  r.resize(at.size());
  const float misfit =
      calrms(wt.data(), form, norm, static_cast<int>(at.size()), r.data(), d.data(), c.data(), percent);
  for (size_t j = 0; j < at.size(); ++j) resid[at[j]] = r[j];
  return misfit;
}

float stepmisfit(const DriverRun& run, const float* calc, float* resid, float* percent) {
  const float* w = run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr;
  return presentmisfit(run, w, run.set.invvariable, stepdataswitch(run), stepobserved(run), calc, resid, percent);
}

void userstopbox(plat::Window owner) {
  plat::messagebox(owner, "Inversion terminated by user!", "Message", plat::kMbOk | plat::kMbIconWarning);
}

int userstop(DriverRun& run) {
  notestop(run);
  userstopbox(run.call.hwnd);
  run.road = kRoadStop;
  return 1;
}

bool stoprequested() { return quitflag != 0 || pumpmsg() != 0; }

int stepforward(DriverRun& run, const float* model, float* calc) {
  int jacreq = 0;
  const int rc = modelblocks(run, model, jacreq, calc);
  if (rc == 0) return kOk;
  if (rc == kStopped) return userstop(run);
  msgbeep();
  apperrmsg(run.call.batchjobs != 0 ? 1 : 0, run.call.hwnd, statuswnd.wnd);
  run.road = kRoadError;
  return 1;
}

void applychange(int n, const float* saved, const float* change, float scale, float* model) {
  for (int i = 0; i < n; ++i) model[i] = saved[i] * std::exp(scale * change[i]);
}

namespace {

// ---- 1. small pieces -------------------------------------------------------------------------
bool kalvrn7(const DriverRun& run) { return run.kind == DriverKind::resistivity; }

void waitcursor(const DriverRun& run) {
  if (plat::getforegroundwindow() == run.call.hwnd) plat::setcursor(plat::Cursor::wait);
}

// "Iteration %d : RMS Error %6.2f" and its kin, with the misfit in percent.
void rmsstatus(const DriverRun& run, const char* format, bool traced) {
  char text[96];
  std::snprintf(text, sizeof text, format, run.iter, static_cast<double>(100.0f * run.rmslog));
  showstatus(text);
  if (traced) setuptrace(run, "%s\n", text);
}

// The reference values of the range limit: the geometric mean of the model.
void meanreference(DriverRun& run) {
  const float mean = geometricmean(run.a.model.data(), run.nblocks);
  for (int i = 0; i < run.nblocks; ++i) run.a.rangelimit[static_cast<size_t>(i)] = mean;
}

// A per-run work array of the step; false (after the report that ends the
// run) when it cannot be had.
template <class T>
bool stepbuffer(DriverRun& run, plat::WorkBuffer<T>& buf, size_t n) {
  if (buf.allocate(n, true)) return true;
  arraysmissing(run);
  return false;
}

// ---- 2. the start of the iteration -------------------------------------------------------------
// Steps before the solve; kOk to solve, 1 when the iterations end here.
int startiteration(DriverRun& run) {
  const InversionSettings& c = run.set;
  if (run.iter >= kMaxIterations || (!kalvrn7(run) && run.iter >= c.niter)) return 1;  // the normal end
  run.fmarqlast = run.fmarq;
  waitcursor(run);
  run.rmspre = run.rmslog;
  if (stoprequested()) return userstop(run);
  plat::setcursor(plat::Cursor::wait);
  ++run.iter;
  run.filtertypesaved = run.set.filtertype;
  if (run.iter == 1) run.set.filtertype = 0;

  const int n = run.nblocks, m = run.mdata;
  DriverArrays& a = run.a;
  std::copy(a.calc.data(), a.calc.data() + m, a.calcwork.data());
  std::copy(a.model.data(), a.model.data() + n, a.modelwork.data());
  run.linestep = 1.0f;
  return stepreferences(run, c.robustmodel > 0 && run.iter >= 2);
}

}  // namespace

int stepreferences(DriverRun& run, bool robustfilter) {
  const InversionSettings& c = run.set;
  const int n = run.nblocks;
  DriverArrays& a = run.a;
  if (robustfilter) {
    // The robust model constraint weights the roughness by the differences
    // of the logarithmic model as it now stands.
    std::vector<float> logmodel(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) logmodel[static_cast<size_t>(i)] = std::log(a.model[static_cast<size_t>(i)]);
    ModelGeometry& g = *run.call.model;
    const int regions = a.tlblockweight.size() > 0 ? 1 : 0;
    const float* regweight = regions ? a.tlblockweight.data() : nullptr;
    int fcap = static_cast<int>(a.filterval.size());
    const int rc =
        run.call.data->earray == kGeneralArray
            ? flatfilrow(regions, regweight, logmodel.data(), c.modelcutoff, c.robustmodel, run.lsqmethod,
                         g.xblockf.data(), g.nblay.data(), a.filterval.data(), a.filterrow.data(), a.filtercol.data(),
                         n, g.zd.data(), run.nlayers, c.vhratio, run.layerstride, &fcap)
            : flatfil(regions, regweight, logmodel.data(), c.modelcutoff, c.robustmodel, run.lsqmethod,
                      g.xblock.data(), g.nblay.data(), a.filterval.data(), a.filterrow.data(), a.filtercol.data(), n,
                      g.zd.data(), run.nlayers, c.vhratio, run.layerstride, &fcap);
    if (rc != 0) {  // the filter routine reported it
      run.road = kRoadError;
      return 1;
    }
  }
  if (c.limitres == 1) {
    if (c.reftype == 0 || run.iter == 1)
      meanreference(run);
    else if (c.reftype == 1 && run.iter == 2)
      std::copy(a.model.data(), a.model.data() + n, a.rangelimit.data());
  }
  return kOk;
}


float trialdampingfactor(float fmarq, bool lower, float percent) {
  if (lower) return fmarq * kGoldenRatio;
  if (percent > 0) return fmarq / kGoldenRatio;
  return fmarq * 5.0f;
}

// ---- 3. the solve -------------------------------------------------------------------------------
int solverfailed(DriverRun& run) {
  solverfailurereport(run.call.batchjobs, run.call.hwnd);
  run.road = kRoadError;
  return 1;
}

void solverfailurereport(int batchjobs, plat::Window owner) {
  msgbeep();
  if (batchjobs == 0) {
    char text[kLsqMessageSize];
    msglsqerr(text, sizeof text, owner);
  } else if (plat::getforegroundwindow() == owner) {
    showstatus("There has been an error in the least-squares subroutine.");
    delayms(3000);
  } else {
    msgline1 = kProgramTitle;
    msgline2 = "Error in least-squares subroutine.";
    msgline3 = "Wait for a few seconds ...";
    showmessagedialog(owner);
  }
}

namespace {

// The time constraint of a series step's solve.
LsqTimeConstraint timeconstraint(const SeriesStep& step) {
  LsqTimeConstraint tc;
  tc.timeweight = step.timeweight;
  tc.timefilter = step.timefilter;
  tc.timetype = step.timetype;
  tc.refseries = step.reference;
  return tc;
}

bool inmemorysolve(const DriverRun& run) { return run.set.incomplete_solve > 1 || run.lsqmethod <= 3; }
bool needsmatrix(const DriverRun& run) { return run.set.incomplete_solve <= 1 && run.lsqmethod <= 3; }

// The packed normal equations in memory for an in-memory solve: as the
// previous stage left them, or read again from the HessianFile (the solve
// overwrites them with their factor). Non-zero when they cannot be had.
int loadnormeq(DriverRun& run) {
  if (run.a.normeq.size() > 0) return 0;
  const size_t n = static_cast<size_t>(run.nblocks);
  if (!commit(run, run.a.normeq, n * (n + 1) / 2 + 1)) return 1;
  return loadhess(stephessfile(run).c_str(), run.a.normeq.data(), run.nblocks);
}

// The damped solve with damping fmarq from the model of the start of the
// iteration into dx. main: the first solve of the iteration, with its status
// texts. kOk, or 1 after a stop or a failure.
int solve(DriverRun& run, float fmarq, float* dx, bool main) {
  const InversionSettings& c = run.set;
  DriverArrays& a = run.a;
  if (main) setuptrace(run, "kalvrn7 1.8a\n");
  const bool texts7 = main && kalvrn7(run);
  showstatus(texts7 ? "Solving least-squares equation." : "Solving resistivity least-squares equation.");

  LsqSystem s;
  s.n = run.nblocks;
  s.fmarq = fmarq;
  s.rhs = a.rhs.data();
  s.dx = dx;
  s.fval = a.filterval.data();
  s.frow = a.filterrow.data();
  s.fcol = a.filtercol.data();
  s.model = a.modelwork.data();
  s.filtertype = c.filtertype;
  s.limitres = c.limitres;
  s.upperlimit = c.upperlimit;
  s.lowerlimit = c.lowerlimit;
  s.reference = a.rangelimit.size() > 0 ? a.rangelimit.data() : nullptr;
  // Apparent-resistivity values (invvariable 2) take the combined mode 2 in
  // kalvrn7; otherwise both drivers hand on the setting.
  s.marqoccam = kalvrn7(run) && c.invvariable == 2 ? 2 : c.marqoccam;
  s.weights = a.blockweight.size() >= static_cast<size_t>(run.nblocks) ? a.blockweight.data() : nullptr;
  LsqIncomplete cg;
  cg.incomplete_solve = c.incomplete_solve;
  cg.robust = stepdataswitch(run);
  cg.dataweights = a.robustweight.size() > 0 ? a.robustweight.data() : nullptr;
  cg.lsqmethod = run.lsqmethod;
  cg.jacobianpath = stepjacfile(run).c_str();
  cg.mdata = run.mdata;

  int rc;
  if (inmemorysolve(run)) {
    if (needsmatrix(run) && loadnormeq(run) != 0) return solverfailed(run);
    s.matrix = needsmatrix(run) ? a.normeq.data() : nullptr;
    rc = run.series && run.series->timesolve ? lsqcholtl(s, timeconstraint(*run.series)) : lsqsolve(s, cg);
  } else if (run.lsqmethod == 5) {
    if (texts7) showstatus("Solving least-squares equation.....");
    rc = lsqcholdiskw(s, stephessfile(run).c_str(), run.call.hwnd);
  } else {
    if (texts7) showstatus("Solving least-squares equation....");
    rc = lsqcholdisk(s, stephessfile(run).c_str(), run.call.hwnd);
  }
  if (main) setuptrace(run, "kalvrn7 1.8b\n");
  if (texts7) showstatus("End solving least-squares equation.");
  // The factor is of no further use: the HessianFile keeps the matrix.
  release(run, a.normeq);
  if (stoprequested() || rc == kStopped) return userstop(run);
  if (rc != 0) return solverfailed(run);
  if (main) setuptrace(run, "kalvrn7 1.8b1\n");
  return kOk;
}

// ---- 4. the new model ---------------------------------------------------------------------------------
// After a stopped or failed modelling of a new model: the model of the start
// of the iteration with its values and misfit, so that what the run still
// writes shows a model with its own calculated values.
void backtostart(DriverRun& run) {
  DriverArrays& a = run.a;
  std::copy(a.modelwork.data(), a.modelwork.data() + run.nblocks, a.model.data());
  std::copy(a.calcwork.data(), a.calcwork.data() + run.mdata, a.calc.data());
  run.rmslog = stepmisfit(run, a.calc.data(), a.resid.data(), &run.rmspercent);
  run.linestep = 1.0f;
}

// The check of the calculated values of the logarithmic inversion (kalvrn7):
// kOk when all are plausible; else the report, the diagnostic file, the
// model and values of the start of the iteration back, and the check's
// road: the run ends as a stop ends it, with the trailer of that model, but
// by an error (nobody stopped it).
int checkvalues(DriverRun& run) {
  if (!kalvrn7(run) || run.set.invvariable != 0) return kOk;
  const SurveyData& s = *run.call.data;
  char text[kLsqMessageSize];
  if (msgappres(s.farflag, run.set.robustmodel, run.mdata, run.a.calc.data(), text, sizeof text) == 0) return kOk;
  notestop(run);  // the run ends here, whatever time its report keeps on the screen
  if (run.call.batchjobs == 0) {
    plat::messagebox(run.call.hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
  } else {
    // A batch job asks nothing: its status line tells why it ends, as after
    // a failed modelling.
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    showstatus(line.c_str());
  }
  writeappresdump(datafilepath("dumpresis.txt"), run, run.a.calc.data());
  // The run ends with the model its values belong to.
  backtostart(run);
  run.road = kRoadCheck;
  return 1;
}

// The clamped change applied to the model, its forward modelling and misfit.
int update(DriverRun& run) {
  DriverArrays& a = run.a;
  setuptrace(run, "kalvrn7 1.8b2\n");
  clampchange(run.nblocks, a.dmodel.data(), run.logchangelimit);
  setuptrace(run, "kalvrn7 1.8b3\n");
  applychange(run.nblocks, a.modelwork.data(), a.dmodel.data(), 1.0f, a.model.data());
  setuptrace(run, "kalvrn7 1.8b4\n");
  if (stepforward(run, a.model.data(), a.calc.data()) != kOk) {
    backtostart(run);
    return 1;
  }
  if (checkvalues(run) != kOk) return 1;
  run.rmslog = stepmisfit(run, a.calc.data(), a.resid.data(), &run.rmspercent);
  if (run.rmspercent < 0) {
    msgbeep();
    run.fmarq *= run.series ? 2.0f : 2.1f;
  }
  if (stoprequested()) return userstop(run);
  waitcursor(run);
  rmsstatus(run, "Iteration %d : RMS Error %6.2f", true);
  return kOk;
}

// ---- 5. the optimised-damping trial ---------------------------------------------------------------
bool trialwanted(const DriverRun& run) {
  const InversionSettings& c = run.set;
  const bool asked = c.optdamp == 1 || run.rmspercent <= 0 || (run.iter == 2 && c.robustmodel > 0);
  if (!kalvrn7(run)) return asked;
  return asked && (run.rmspercent <= 0 || run.fmarq > run.dampfloor);
}

float trialdamping(const DriverRun& run) {
  const bool better = run.rmslog < run.rmspre;
  return trialdampingfactor(run.fmarq, kalvrn7(run) ? better && run.rmspercent > 0 : better, run.rmspercent);
}

int trial(DriverRun& run) {
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  DriverArrays& a = run.a;
  const float fmarq2 = trialdamping(run);
  if (run.set.limitres == 1 && run.set.reftype == 0) meanreference(run);

  plat::WorkBuffer<float> dx2, model2, calc2, resid2;
  if (!stepbuffer(run, dx2, n) || !stepbuffer(run, model2, n) || !stepbuffer(run, calc2, m) ||
      !stepbuffer(run, resid2, m))
    return 1;
  if (solve(run, fmarq2, dx2.data(), false) != kOk) return 1;
  clampchange(run.nblocks, dx2.data(), run.logchangelimit);
  applychange(run.nblocks, a.modelwork.data(), dx2.data(), 1.0f, model2.data());
  if (stepforward(run, model2.data(), calc2.data()) != kOk) return 1;
  float percent2 = 0;
  const float rms2 = stepmisfit(run, calc2.data(), resid2.data(), &percent2);
  if (rms2 < run.rmslog) {
    run.rmslog = rms2;
    run.rmspercent = percent2;
    std::copy(model2.data(), model2.data() + n, a.model.data());
    std::copy(dx2.data(), dx2.data() + n, a.dmodel.data());
    std::copy(calc2.data(), calc2.data() + m, a.calc.data());
    std::copy(resid2.data(), resid2.data() + m, a.resid.data());
    run.fmarq = fmarq2;
    // A series' trial sets only the series' damping, never the run's floor.
    if (kalvrn7(run) && !run.series && run.dampfloor > fmarq2) run.dampfloor = fmarq2;
    rmsstatus(run, "Iteration %d : RMS Error %6.2f", false);
  }
  // A losing trial leaves the first solution with its own percentage, so
  // that a non-positive calculated value of it still shortens the step.
  return kOk;
}

// ---- 6. the shortened step -------------------------------------------------------------------------
int shortenedstep(DriverRun& run) {
  DriverArrays& a = run.a;
  setuptrace(run, "iter %d gold\n", run.iter);
  for (int i = 0; i < run.nblocks; ++i) a.dmodel[static_cast<size_t>(i)] *= kGoldenRatio;
  applychange(run.nblocks, a.modelwork.data(), a.dmodel.data(), 1.0f, a.model.data());
  if (stepforward(run, a.model.data(), a.calc.data()) != kOk) {
    backtostart(run);
    return 1;
  }
  run.rmslog = stepmisfit(run, a.calc.data(), a.resid.data(), &run.rmspercent);
  rmsstatus(run, "Iteration %d  RMS error %6.2f", false);
  return kOk;
}

}  // namespace

// ---- 7. the step -------------------------------------------------------------------------------------
int iterationstep(DriverRun& run) {
  if (startiteration(run) != kOk) return 1;
  return stepfromstart(run);
}

int stepfromstart(DriverRun& run) {
  if (solve(run, run.fmarq, run.a.dmodel.data(), true) != kOk) return 1;
  if (update(run) != kOk) return 1;
  if (trialwanted(run) && trial(run) != kOk) return 1;
  if ((run.rmslog > run.rmspre || run.rmspercent <= 0) && shortenedstep(run) != kOk) return 1;
  if (linesearchwanted(run) && linesearch(run) != kOk) return 1;
  return kOk;
}
