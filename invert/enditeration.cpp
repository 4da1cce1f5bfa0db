// The end of an iteration of a surface driver: the display of the new model,
// its results block, the questions whether to go on, the model check, the
// redraw after a question, the preparation of the next solve and the damping
// of the next iteration.
#include <cmath>
#include <cstdio>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/ipstep.h"
#include "invert/resultsfile.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "invert/timelapse.h"
#include "platform/platform.h"
#include "settings/questions.h"
#include "state/mainframe.h"

namespace {


std::string misfitline(const DriverRun& run) {
  const char* format = run.kind == DriverKind::ip ? "Iteration %d : Resistivity RMS Error %6.2f"
                                                  : "Iteration %d : RMS Error %6.2f";
  return strf(format, run.iter, static_cast<double>(100.0f * run.rmslog));
}

// The sections of the new model, or its misfit as a progress line.
void drawiteration(DriverRun& run) {
  if (run.set.showsections == 1) {
    clearpaint(run.call.hwnd);
    if (run.drawsections) run.drawsections(false);
  } else {
    progressline(run, misfitline(run).c_str());
  }
}

// The colour range of the present model (widened to the observed values
// when more than the model section is shown) and its contour levels, when
// the run's levels are computed ones: by the run's rule, for kalvrn8
// logarithmic when the range lies above 0, else linear.
void modellevels(DriverRun& run) {
  if (run.nblocks <= 0 || run.a.model.size() < static_cast<size_t>(run.nblocks)) return;
  if (!(run.contouropt == kLinearLevels || run.contouropt == kLogLevels) || run.nlevels <= 0) return;
  float vmax = 0;
  float vmin = rminmax(run.nblocks, run.a.model.data(), vmax);
  const int shown = run.sectionopt[0] + run.sectionopt[1] + run.sectionopt[2];
  const SurveyData& s = *run.call.data;
  if (shown > 1 && run.mdata > 0) {
    float amax = 0;
    const float amin = rminmax(run.mdata, s.ares.data(), amax);
    vmin = std::fmin(vmin, amin);
    vmax = std::fmax(vmax, amax);
  }
  int rule = run.contouropt;
  if (run.kind == DriverKind::ip) rule = vmin > 0 ? kLogLevels : kLinearLevels;
  colorlim(run.nlevels, run.levels.data(), rule, vmax, vmin, run.call.hwnd);
}

// Step 1: the levels of the new model and the sections or the misfit line;
// when another window is in front only the status line, and the main window
// is cleared at its next paint.
void showiteration(DriverRun& run) {
  // kalvrn8 showed its resistivity model before the IP step.
  if (run.kind == DriverKind::ip) {
    ipshowiteration(run);
    return;
  }
  if (!mainwindowinfront(run)) {
    clearonpaint = 1;
    showstatus(strf("Iteration %d has RMS error %.1f.", run.iter, static_cast<double>(100.0f * run.rmslog)).c_str());
    return;
  }
  modellevels(run);
  drawiteration(run);
}

// Step 4: the time and misfit of the iteration; after the first, the
// Jacobian mode it actually used is the one the trailer reports.
void recorditeration(DriverRun& run) {
  const size_t k = static_cast<size_t>(run.iter);
  if (k < run.a.itertime.size()) run.a.itertime[k] = static_cast<double>(plat::tickcount() - run.iterstart) / 1000.0;
  if (k < run.iterrms.size()) run.iterrms[k] = run.rmslog;
  if (run.iter == 1) run.set.jactype = run.jacmode;
}

// Step 5: the results block of the iteration. kOk, or 1 on the error road.
int writeblock(DriverRun& run) {
  if (run.kind == DriverKind::ip) return ipwriteblock(run);
  PrintResCall p;
  p.path = run.resultpath.c_str();
  p.s = run.call.data;
  p.g = run.call.model;
  p.iteration = run.iter;
  p.rms = run.rmslog;
  p.calc = run.a.calc.data();
  p.model = run.a.model.data();
  timelapseblock(run, p);
  if (printres(p) == 0) {
    ++run.blockswritten;
    run.fmarqlast = run.fmarq;
    return kOk;
  }
  resultswritefailed(run, diskerrortext(run));
  return 1;
}

// Steps 6 and 7: the iteration limit, then the convergence test. False when
// the iterations end.
bool limitandconvergence(DriverRun& run) {
  const bool batch = run.call.batchjobs != 0;
  InversionSettings& set = run.set;
  // The sequential method with ipauto goes on to its IP stage unasked.
  const bool unasked = ipautostage(run);
  if (!batch && run.iter >= set.niter) {
    if (unasked) return false;
    run.questionasked = 1;
    if (!askmoreiterations(run.call.hwnd, set.niter)) return false;
  }
  if (run.iter <= 1 || run.iter >= set.niter) return true;

  float change = std::fabs(run.rmspre - run.rmslog) * 100.0f / run.rmspre;
  if (run.kind == DriverKind::ip) {
    // kalvrn8 asks only about convergence, also when the misfit stayed;
    // with the IP step in every iteration the larger change counts.
    change = ipconvergencechange(run.rmspre, run.rmslog, run.ip.rmspreip, run.ip.rmslogip,
                                 ipdata(run) && set.ipmethod == 0);
    if (!(change < set.convlimit)) return true;
    if (unasked) return false;
    if (!batch) run.questionasked = 1;
    return askconvergence(run.call.hwnd, change, set.convlimit, batch);
  }
  if (change < set.convlimit && run.rmslog < run.rmspre) {
    if (!batch) run.questionasked = 1;
    return askconvergence(run.call.hwnd, change, set.convlimit, batch);
  }
  if (run.rmslog > run.rmspre) {
    msgbeep();
    return askafterrise(run);
  }
  return true;
}

// Step 9: after a question the main window shows the iteration again.
void redrawafterquestion(DriverRun& run) {
  if (run.questionasked == 1 && mainwindowinfront(run)) {
    drawiteration(run);
    run.questionasked = 0;
  } else {
    showstatus(misfitline(run).c_str());
  }
}

// Step 12: the damping factor of the next iteration.
void lowerdamping(DriverRun& run) {
  run.fmarq *= 0.4f;
  if (run.kind == DriverKind::resistivity) {
    if (run.fmarq < run.dampfloor) run.fmarq = run.dampfloor;
  } else if (run.fmarq < run.set.dampmin) {
    run.fmarq = run.set.dampmin;
    if (run.set.filtertype == 1) run.fmarq = run.set.dampmin * std::pow(0.975f, static_cast<float>(run.iter));
  }
}

}  // namespace

bool askafterrise(DriverRun& run) {
  if (run.call.batchjobs != 0) return true;
  run.questionasked = 1;
  const std::string text = strf(
      "There was an increase in the RMS error in\nthe last 2 iterations of %.3f percent.\n"
      "Do you want to continue with the inversion?\n",
      static_cast<double>(std::fabs(run.rmspre - run.rmslog) * 100.0f));
  if (plat::messagebox(run.call.hwnd, text.c_str(), "Convergence Warning", plat::kMbYesNo | plat::kMbIconQuestion) !=
      plat::kIdYes)
    return false;
  run.fmarq *= 3.0f;
  return true;
}

void progressline(DriverRun& run, const char* text) {
  plat::Dc dc = run.call.hdc;
  if (dc) plat::textout(dc, 8, run.textrow, text);
  int height = run.textheight;
  if (height <= 0 && dc) {
    plat::TextMetrics tm;
    if (plat::gettextmetrics(dc, &tm)) height = tm.height;
  }
  run.textrow += height > 0 ? height : 16;
}

int enditeration(DriverRun& run) {
  showiteration(run);
  if (stopcheck(run) != kOk) return 1;
  // The later series of a simultaneous time-lapse run take their step here.
  if (simultaneousblock(run) != kOk) return 1;
  recorditeration(run);
  if (writeblock(run) != kOk) return 1;

  run.questionasked = 0;
  if (!limitandconvergence(run) ||
      (run.iter < run.set.niter && run.set.checkres == 1 && run.call.batchjobs == 0 && checkmodel(run) != kOk)) {
    // An answer ended the iterations: what follows them (the later stages)
    // counts from here, without the time spent in the questions.
    run.iterstart = plat::tickcount();
    return 1;
  }
  // kalvrn8 colours the resistivity sections of the redraw and of its next
  // iteration by the range of its new model.
  if (run.kind == DriverKind::ip) modellevels(run);
  redrawafterquestion(run);

  // The time spent in the questions counts for no iteration.
  run.iterstart = plat::tickcount();
  if (mainwindowinfront(run)) plat::setcursor(plat::Cursor::wait);
  const bool next = run.kind == DriverKind::ip || run.iter < run.set.niter;
  if (next && updatejacobian(run) != kOk) return 1;

  if (stopcheck(run) != kOk) return 1;
  lowerdamping(run);
  run.set.filtertype = run.filtertypesaved;
  if (nextflag) return 1;
  return run.iter < run.set.niter ? kOk : 1;
}
