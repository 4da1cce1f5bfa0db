// Entry of the surface inversion drivers: the run state from the call record,
// the progress windows and flags, and the driver's adjustments of its copies.
#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "invert/driverrun.h"
#include "platform/platform.h"
#include "state/mainframe.h"

float aresposmin = 0;

DriverRun::DriverRun(DriverKind k, InversionRun c) : kind(k), call(std::move(c)), set(call.settings) {
  assert(call.data && call.model && call.resultfile && "InversionRun: data, model and resultfile are required");
  const SurveyData& s = *call.data;
  const ModelGeometry& g = *call.model;
  mdata = s.mdata;
  nblocks = g.nblocks;
  iss = s.iss;
  nlayers = g.nlayers;
  ntimes = kind == DriverKind::resistivity && s.ntime > 1 ? s.ntime : 1;
  wkflag = s.wkflag;
  sepmax = call.sepmax;
  contouropt = set.contouropt;
  jacsave = swaptail(call.jacfile, "qq");
  ipjacfile = swaptail(call.jacfile, "pp");
  iphessfile = swaptail(call.hessfile, "pp");
}

void driverentry(DriverRun& run) {
  // The run's clock starts with the inversion: the first iteration's time
  // holds the set-up, and a stop before it reports the set-up's time.
  run.iterstart = plat::tickcount();
  setstatustext(run.kind == DriverKind::sip ? "Special inversion status window" : "Inversion status window");
  showprogresswindows(true);
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd})
    if (p->wnd) plat::updatewindow(p->wnd);
  quitflag = 0;
  nextflag = 0;
  invrunning = 1;
  adjustcopies(run);
}

namespace {

// deconsip's adjustments: its frequencies, a recalculated Jacobian for
// cylinder data and under the robust constraints, and its own limit of the
// model change.
void adjustsipcopies(DriverRun& run) {
  InversionSettings& c = run.set;
  const SurveyData& s = *run.call.data;
  run.nfreq = s.nfreq < 1 || s.nfreq > 32 ? 1 : s.nfreq;
  if (s.cylflag != 0) c.jactype = 1;
  if (c.robustmodel > 0 || c.dataconstr > 0) c.jactype = 1;
  if (c.robustmodel > 0 && c.refmodel > 0) c.filtertype = 1;
  run.jacmode = c.jactype;  // jacobcalc: 0 lets the storage level keep everything in memory
  // The surface model is always modelled by finite elements here.
  c.usefem = 1;
  if (s.tflag == 0) c.tcal = 0;
  run.dataconstrentry = invset.dataconstr;
  run.rspac = s.unitspac != 0.0f ? 1.0f / s.unitspac : 1.0f;
  run.fmarq = c.dampinit;
  run.dampfloor = c.dampmin;
  run.meanabs = 0;
  run.sensdone = 0;
  run.logchangelimit = std::log(kSipChangeFactor);
}

}  // namespace

void adjustcopies(DriverRun& run) {
  if (run.kind == DriverKind::sip) return adjustsipcopies(run);
  InversionSettings& c = run.set;
  const SurveyData& s = *run.call.data;
  const bool ip = run.kind == DriverKind::ip;

  if (!ip) {
    if (run.ntimes > 1) {
      // The incomplete Gauss-Newton solve has no time-lapse form: the
      // standard solve stays chosen for the rest of the program run.
      setforgood(run, &InversionSettings::incomplete_solve, 0);
      c.jactype = 1;
    }
    if (c.robustmodel > 0 || c.dataconstr > 0) c.jactype = 1;
  }
  if (c.robustmodel > 0) c.filtertype = 1;
  if (s.farflag == 1) c.usefem = 1;
  if (!ip && run.wkflag > 0 && s.tflag > 0) {
    // Water over topography: the distorted finite-element grid with water rows.
    c.usefem = 1;
    c.tcal = 3;
  }
  if (s.tflag == 0) c.tcal = 0;

  if (ip) {
    // The IP data need their Jacobian anew after every iteration.
    run.jacmode = 1;
  } else {
    run.jacmode = c.jactype;
    if (c.invvariable != 0 || run.wkflag != 0) run.jacmode = 1;
  }

  // Damping state, misfit form and the model-change limit of the run.
  run.rspac = s.unitspac != 0.0f ? 1.0f / s.unitspac : 1.0f;
  run.fmarq = c.dampinit;
  run.dampfloor = c.dampmin;
  run.meanabs = 0;
  run.sensdone = 0;
  run.logchangelimit = c.maxchange > 0.0f ? std::log(c.maxchange) : 0.0f;
}

void setuptrace(const DriverRun& run, const char* format, ...) {
  if (run.kind != DriverKind::resistivity || traceflag != 1) return;
  char line[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  tracelog(line, traceflag);
}

int64_t drivermemfree(const DriverRun& run) {
  if (run.kind != DriverKind::ip) return memavailable();
  const int64_t f = memlimit - 524288;
  return f > 0 ? f : 0;
}

bool mainwindowinfront(const DriverRun& run) {
  return run.call.hwnd && plat::getforegroundwindow() == run.call.hwnd;
}
