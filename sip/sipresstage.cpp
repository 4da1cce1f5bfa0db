// The resistivity stage of deconsip: its loop of iterations and, around the
// step of each (sipresstep.cpp), the start of the iteration, the renewal of
// the Jacobian and of the normal equations, the display and results block,
// the stop rules with their questions, and the damping of the next
// iteration.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/iterstep.h"
#include "invert/resultsfile.h"
#include "invert/stages.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"
#include "settings/questions.h"
#include "state/mainframe.h"
#include "sip/deconsip.h"
#include "sip/deconsipcyl.h"
#include "sip/sipdrawing.h"
#include "sip/sipresstep.h"

namespace {

// How an iteration ends.
enum IterationEnd { kNextIteration = 0, kStageEnds = 1 };

bool cylinder(const DriverRun& run) { return run.call.data->cylflag != 0; }

std::string misfitline(const DriverRun& run) {
  return strf("Iteration %d : RMS Error %6.2f", run.iter, static_cast<double>(100.0f * run.rmslog));
}

// Steps 1 to 6: the start of the iteration. kOk, or kStageEnds with the road.
int startiteration(DriverRun& run) {
  run.fmarqlast = run.fmarq;
  if (mainwindowinfront(run)) plat::setcursor(plat::Cursor::wait);
  if (run.wkflag != 0) run.jacmode = 1;
  run.rmspre = run.rmslog;
  if (stoprequested()) return userstop(run);
  plat::setcursor(plat::Cursor::wait);
  run.filtertypesaved = run.set.filtertype;
  ++run.iter;
  // The first iteration filters the model change, whatever the setting.
  if (run.iter == 1) run.set.filtertype = 0;
  run.questionasked = 0;
  DriverArrays& a = run.a;
  std::copy(a.calc.data(), a.calc.data() + run.mdata, a.calcwork.data());
  std::copy(a.model.data(), a.model.data() + run.nblocks, a.modelwork.data());
  if (run.iter >= 2 && run.set.robustmodel > 0) {
    std::vector<float> logmodel(static_cast<size_t>(run.nblocks));
    for (int i = 0; i < run.nblocks; ++i) logmodel[static_cast<size_t>(i)] = std::log(a.model[static_cast<size_t>(i)]);
    if (sipbuildfilter(run, logmodel.data(), run.set.robustmodel) != kOk) return kStageEnds;
  }
  return stepreferences(run, false);
}

// Step 16, first half: gradnew.dat, the Jacobian of the model the line
// search took, becomes gradarra.dat. An iteration whose modelling wrote no
// Jacobian keeps the present one for the next.
int renewjacobian(DriverRun& run, const SipStep& st) {
  plat::setcursor(plat::Cursor::wait);
  if (!st.newjacobian) return kOk;
  const InversionRun& c = run.call;
  plat::deletefile(c.jacfile.c_str());
  if (plat::renamefile(c.jacnewfile.c_str(), c.jacfile.c_str())) return kOk;
  const std::string text = strf("Error %d in renaming Jacobian matrix file\n%s\n%s!", plat::lastfileerror(),
                                c.jacnewfile.c_str(), c.jacfile.c_str());
  plat::messagebox(c.hwnd, text.c_str(), "Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

// The contour levels of the present model: over the range of the measured
// values and the model together (the model alone for a cylinder), for the
// computed kinds of levels.
void modellevels(DriverRun& run) {
  if (!(run.contouropt == kLinearLevels || run.contouropt == kLogLevels) || run.nlevels <= 0) return;
  float vmax = 0;
  float vmin = rminmax(run.nblocks, run.a.model.data(), vmax);
  if (!cylinder(run)) {
    float omax = 0;
    const float omin = rminmax(run.mdata, sipobserved(run), omax);
    vmin = std::fmin(vmin, omin);
    vmax = std::fmax(vmax, omax);
  }
  colorlim(run.nlevels, run.levels.data(), run.contouropt, vmax, vmin, run.call.hwnd);
}

// The sections of the present model in the cleared main window.
void drawsections(DriverRun& run) {
  clearpaint(run.call.hwnd);
  if (cylinder(run))
    sipdrawcylinder(run, run.a.model.data(), "Resistivity in ohm.m", run.iter);
  else if (run.drawsections)
    run.drawsections(false);
}

// The display of step 18: sections or a progress line in front, else the
// message dialog, and the main window cleared at its next paint.
void showiteration(DriverRun& run, const std::string& lastline) {
  if (!mainwindowinfront(run)) {
    msgline1 = kProgramTitle;
    msgline2 = strf("Iteration %d has RMS error %.1f.", run.iter, static_cast<double>(100.0f * run.rmslog));
    msgline3 = "Wait for a few seconds ...";
    showmessagedialog(run.call.hwnd);
    clearonpaint = 1;
    return;
  }
  modellevels(run);
  if (run.set.showsections == 1) drawsections(run);
  else progressline(run, lastline.c_str());
  clearonpaint = 1;
}

// The iteration block of the results file, unless the later stages write
// theirs. 0, or 1 when it could not be written.
int writeblock(DriverRun& run) {
  if (siphasip(run)) return 0;
  int rc = 0;
  if (cylinder(run)) {
    rc = cylresults(run, run.iter);
  } else {
    PrintResIpCall p;
    p.path = run.resultpath.c_str();
    p.s = run.call.data;
    p.g = run.call.model;
    p.iteration = run.iter;
    p.rms = run.rmslog;
    p.calc = run.a.calc.data();
    p.model = run.a.model.data();
    rc = printresip(p);
  }
  if (rc == 0) ++run.blockswritten;
  return rc;
}

// Step 21.4: the convergence rules. False when the stage ends.
bool convergence(DriverRun& run, bool ipauto) {
  const bool batch = run.call.batchjobs != 0;
  const float relchange = std::fabs(run.rmspre - run.rmslog) * 100.0f / run.rmspre;
  if (run.rmslog < invset.rmslimit / 100.0f) {
    if (ipauto) return false;
    const bool goon = asknewrmslimit(run.call.hwnd, 100.0f * run.rmslog);
    run.set.rmslimit = invset.rmslimit;
    return goon;
  }
  if (relchange < run.set.convlimit && run.rmslog < run.rmspre) {
    if (ipauto || batch) return false;
    run.questionasked = 1;
    return askconvergence(run.call.hwnd, relchange, run.set.convlimit, false);
  }
  if (run.rmslog > run.rmspre) {
    msgbeep();
    if (ipauto) return false;
    return askafterrise(run);
  }
  return true;
}

// Step 21: the iteration limit, the model check, the redraw after a
// question and the convergence rules. False when the stage ends.
bool stoprules(DriverRun& run) {
  InversionSettings& set = run.set;
  const bool batch = run.call.batchjobs != 0;
  const bool ipauto = siphasip(run) && set.ipauto == 1;
  if (run.iter >= set.niter && !batch) {
    if (ipauto) return false;
    run.questionasked = 1;
    if (!askmoreiterations(run.call.hwnd, set.niter)) return false;
  }
  if (run.iter < set.niter && set.checkres == 1 && !batch && !cylinder(run) && checkmodel(run) != kOk) return false;
  if (run.questionasked == 1 && mainwindowinfront(run) && !cylinder(run)) {
    if (set.showsections == 1) drawsections(run);
    else progressline(run, misfitline(run).c_str());
  }
  run.questionasked = 0;
  if (run.iter > 1 && run.iter < set.niter) return convergence(run, ipauto);
  return true;
}

// One iteration. kNextIteration, or kStageEnds (run.road tells whether the
// run goes on).
int iteration(DriverRun& run) {
  if (startiteration(run) != kOk) return kStageEnds;
  SipStep st;
  if (sipstep(run, st) != kOk) return kStageEnds;
  if (renewjacobian(run, st) != kOk) return kStageEnds;
  if (recalculatenormeq(run) != kOk) return kStageEnds;

  showiteration(run, st.reduced ? strf("Iteration %d  RMS error %6.2f", run.iter,
                                       static_cast<double>(100.0f * run.rmslog))
                                : misfitline(run));
  const int written = writeblock(run);
  if (stoprequested()) {
    userstop(run);
    return kStageEnds;
  }
  const size_t k = static_cast<size_t>(run.iter);
  if (k < run.a.itertime.size()) run.a.itertime[k] = static_cast<double>(plat::tickcount() - run.iterstart) / 1000.0;
  if (k < run.iterrms.size()) run.iterrms[k] = run.rmslog;
  if (run.iter == 1) run.set.jactype = run.jacmode;
  if (written != 0) {
    resultswritefailed(run, mainwindowinfront(run) ? "Disk error" : nullptr);
    return kStageEnds;
  }

  if (!stoprules(run)) return kStageEnds;
  run.iterstart = plat::tickcount();
  if (stoprequested()) {
    userstop(run);
    return kStageEnds;
  }
  run.fmarq = std::max(run.fmarq * 0.4f, run.set.dampmin);
  run.set.filtertype = run.filtertypesaved;
  return nextflag ? kStageEnds : kNextIteration;
}

}  // namespace

void sipresstage(DriverRun& run) {
  // The first iteration's clock runs from the start of the inversion (driverentry).
  while (run.iter < run.set.niter && run.iter < kMaxIterations)
    if (iteration(run) != kNextIteration) break;
  // The spectral-IP stage counts its own iterations in the counter; the
  // time table keeps to these.
  run.lastresiter = run.iter;
  release(run, run.a.jacobian);
  release(run, run.a.normeq);
}
