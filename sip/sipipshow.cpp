// What deconsip's IP stage shows and writes: the sections of the IP model
// (pseudosections and model section of a line, the chargeability section of
// a cylinder) and its iteration blocks in the results file.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "invert/ipstep.h"
#include "invert/sectiondisplay.h"
#include "invert/stages.h"
#include "sip/colecole.h"
#include "sip/resultssip.h"
#include "sip/sipdrawing.h"
#include "sip/sipipshow.h"

namespace {

// The displayed values: observed, calculated and model chargeabilities in
// mV/V.
void fillshown(DriverRun& run) {
  DriverArrays& a = run.a;
  const IPState& ip = run.ip;
  const std::vector<float>& observed = run.call.data->ipdata;
  // Chargeabilities are held as fractions and shown in mV/V, so 0.05 becomes 50. The scaled values
  // go to separate arrays because the solver goes on using the fractions in run.ip.
  for (int j = 0; j < run.nblocks; ++j) a.ipmodelshown[static_cast<size_t>(j)] = 1000.0f * ip.ipchg[static_cast<size_t>(j)];
  for (int i = 0; i < run.mdata; ++i) {
    const size_t at = static_cast<size_t>(i);
    a.ipobsshown[at] = 1000.0f * observed[at];
    a.ipcalcshown[at] = 1000.0f * ip.calcip[at];
  }
}

// Linear levels over the model values, widened to the observed ones.
void iplevels(DriverRun& run, bool widen) {
  // With no levels or no blocks there is no range to take, and run.levels keeps what it held.
  if (run.nlevels <= 0 || run.nblocks <= 0) return;
  float hi = 0;
  // rminmax returns the minimum and hands back the maximum through its last argument.
  float lo = rminmax(run.nblocks, run.a.ipmodelshown.data(), hi);
  // Model values of 10 to 40 with observed values of 5 to 60 give levels over 5 to 60, so one
  // scale covers both kinds of section. A cylinder display draws the model alone and passes false.
  if (widen && run.mdata > 0) {
    float ohi = 0;
    const float olo = rminmax(run.mdata, run.a.ipobsshown.data(), ohi);
    lo = std::min(lo, olo);
    hi = std::max(hi, ohi);
  }
  colorlim(run.nlevels, run.levels.data(), kLinearLevels, hi, lo, run.call.hwnd);
}

// Expects fillshown and iplevels to have run: it hands over pointers to the run's display arrays
// and computes no values itself.
void drawlinesections(DriverRun& run, int iteration, float misfit) {
  const SurveyData& s = *run.call.data;
  clearpaint(run.call.hwnd);
  RunSections what;
  what.shown = run.sectionopt;
  what.measured = run.a.ipobsshown.data();
  what.calculated = run.a.ipcalcshown.data();
  what.model = run.a.ipmodelshown.data();
  what.iteration = iteration;
  what.misfit = misfit;
  // Spectral data can reach this stage with iptype 0. They are drawn as type 1 in mV/V, which
  // matches the factor 1000 of the displayed values.
  what.iptype = s.iptype > 0 ? s.iptype : 1;
  what.ipunit = s.iptype > 0 ? s.ipunit : "mV/V";
  what.ndisp = run.ndisp;
  what.drawer = sipsectionsdrawer;
  drawrunsections(run, what);
}

void drawcylinder(DriverRun& run, int iteration, float misfit) {
  clearpaint(run.call.hwnd);
  SipCylinderDrawing d;
  d.caption = "Chargeability in mV/V";
  d.label = "Model section";
  d.values = run.a.ipmodelshown.data();
  d.levels = run.levels.data();
  d.iteration = iteration;
  d.error = misfit;
  // Two text lines stay free above the section, and it takes the rest of the window: textheight 16
  // and clientheight 600 give top 32 and height 568.
  d.top = 2 * run.textheight;
  d.height = run.clientheight - d.top;
  sipcylindersection(run, d);
}

}  // namespace

void sipipfirstdisplay(DriverRun& run) {
  // The stage calls this before its first measure(), so run.rmslog still holds the resistivity
  // misfit. Called later, the factor 100 below would be applied to an IP misfit.
  fillshown(run);
  iplevels(run, true);
  if (run.set.showsections == 1) {
    // The last resistivity iteration with its misfit in percent.
    drawlinesections(run, run.iter, 100.0f * run.rmslog);
  } else {
    progressline(run, strf("Iteration %d : RMS Error %6.2f", run.iter, static_cast<double>(100.0f * run.rmslog)).c_str());
  }
}

void sipipshowiteration(DriverRun& run) {
  const bool cylinder = run.call.data->cylflag != 0;
  tracelogf(traceflag, "plot1\n");
  fillshown(run);
  iplevels(run, !cylinder);
  // The IP misfit is scaled like the chargeabilities: 0.0123 is shown as 12.30.
  const float misfit = 1000.0f * run.rmslog;
  tracelogf(traceflag, "plot2\n");
  if (cylinder) drawcylinder(run, run.ipiterations, misfit);
  else if (run.set.showsections == 1) drawlinesections(run, run.ipiterations, misfit);
  else progressline(run, strf("Iteration %d : RMS Error %6.2f", run.ipiterations, static_cast<double>(misfit)).c_str());
  tracelogf(traceflag, "plot3\n");
}

bool sipipredraw(DriverRun& run, int iteration, float misfit) {
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  const DriverArrays& a = run.a;
  // Checked before anything is drawn: data that passed through the stage untouched may have left
  // these arrays too short to read.
  if (a.ipmodelshown.size() < n || a.ipobsshown.size() < m || a.ipcalcshown.size() < m) return false;
  const bool cylinder = run.call.data->cylflag != 0;
  // The arrays are already in mV/V, so only the levels are rebuilt. The cylinder rule must match
  // sipipshowiteration, or the colours would change on a redraw.
  iplevels(run, !cylinder);
  if (cylinder) drawcylinder(run, iteration, misfit);
  else drawlinesections(run, iteration, misfit);
  return true;
}

int sipipresultsblock(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  if (s.cylflag == 0) return ipresultsblock(run, run.ipiterations);
  const size_t n = static_cast<size_t>(run.nblocks);
  ColeColeModel model;
  model.nblocks = run.nblocks;
  model.rho0.assign(run.a.model.data(), run.a.model.data() + n);
  model.m.assign(run.ip.ipchg.data(), run.ip.ipchg.data() + n);
  // This stage fits only the chargeability, so tau and c are zero and the single frequency just
  // fills the model's form. The chargeabilities above are written as fractions, not in mV/V.
  model.tau.assign(n, 0.0f);
  model.c.assign(n, 0.0f);
  model.nfreq = 1;
  PrintResSipCall p;
  p.path = run.resultpath.c_str();
  p.iteration = run.ipiterations;
  p.s = &s;
  p.g = run.call.model;
  p.model = &model;
  p.ipflag = s.iptype;
  p.calc = run.a.calc.data();
  p.datfac = run.a.datfac.data();
  p.calcip = run.ip.calcip.data();
  p.rms = run.rmslog;
  if (printressip(p) == 0) {
    // Counted only once the block is written; a failure leaves the count alone and returns 1,
    // which ends the stage.
    ++run.blockswritten;
    return 0;
  }
  resultswritefailed(run, "Disk error 8");
  return 1;
}
