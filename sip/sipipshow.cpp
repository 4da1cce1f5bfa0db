// What deconsip's IP stage shows and writes: the sections of the IP model
// (pseudosections and model section of a line, the chargeability section of
// a cylinder) and its iteration blocks in the results file.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/ipstep.h"
#include "invert/sectiondisplay.h"
#include "invert/stages.h"
#include "settings/displaysettings.h"
#include "sip/colecole.h"
#include "sip/resultssip.h"
#include "sip/sipipshow.h"

namespace {

// The displayed values: observed, calculated and model chargeabilities in
// mV/V.
void fillshown(DriverRun& run) {
  DriverArrays& a = run.a;
  const IPState& ip = run.ip;
  const std::vector<float>& observed = run.call.data->ipdata;
  for (int j = 0; j < run.nblocks; ++j) a.ipmodelshown[static_cast<size_t>(j)] = 1000.0f * ip.ipchg[static_cast<size_t>(j)];
  for (int i = 0; i < run.mdata; ++i) {
    const size_t at = static_cast<size_t>(i);
    a.ipobsshown[at] = 1000.0f * observed[at];
    a.ipcalcshown[at] = 1000.0f * ip.calcip[at];
  }
}

// Linear levels over the model values, widened to the observed ones.
void iplevels(DriverRun& run, bool widen) {
  if (run.nlevels <= 0 || run.nblocks <= 0) return;
  float hi = 0;
  float lo = rminmax(run.nblocks, run.a.ipmodelshown.data(), hi);
  if (widen && run.mdata > 0) {
    float ohi = 0;
    const float olo = rminmax(run.mdata, run.a.ipobsshown.data(), ohi);
    lo = std::min(lo, olo);
    hi = std::max(hi, ohi);
  }
  colorlim(run.nlevels, run.levels.data(), kLinearLevels, hi, lo, run.call.hwnd);
}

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
  what.iptype = s.iptype > 0 ? s.iptype : 1;
  what.ipunit = s.iptype > 0 ? s.ipunit : "mV/V";
  drawrunsections(run, what);
}

void drawcylinder(DriverRun& run, int iteration, float misfit) {
  const DriverArrays& a = run.a;
  clearpaint(run.call.hwnd);
  CylSection c;
  c.maintitle = run.call.data->title;
  c.caption = "Chargeability in mV/V";
  c.label = "Model section";
  c.iteration = iteration;
  c.error = misfit;
  c.nelectrodes = run.iss;
  c.nrings = run.nlayers;
  c.markx = a.cylmarkx.data();
  c.markz = a.cylmarky.data();
  c.nblocks = run.nblocks;
  c.cornerx = a.cylpolyx.data();
  c.cornerz = a.cylpolyy.data();
  c.ncorners = a.cylnvert.data();
  c.values = a.ipmodelshown.data();
  c.nlevels = run.nlevels;
  c.levels = run.levels.data();
  c.clientwidth = run.clientwidth;
  c.charwidth = run.textwidth;
  c.charheight = run.textheight;
  c.top = 2 * run.textheight;
  c.height = run.clientheight - c.top;
  c.hwnd = run.call.hwnd;
  c.hdc = run.call.hdc;
  c.brushes = dispset.brushes;
  c.pens = dispset.pens;
  plotcyl(c, CylPixels{});
}

}  // namespace

void sipipfirstdisplay(DriverRun& run) {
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
  fillshown(run);
  iplevels(run, !cylinder);
  const float misfit = 1000.0f * run.rmslog;
  if (cylinder) drawcylinder(run, run.ipiterations, misfit);
  else if (run.set.showsections == 1) drawlinesections(run, run.ipiterations, misfit);
  else progressline(run, strf("Iteration %d : RMS Error %6.2f", run.ipiterations, static_cast<double>(misfit)).c_str());
}

int sipipresultsblock(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  if (s.cylflag == 0) return ipresultsblock(run, run.ipiterations);
  const size_t n = static_cast<size_t>(run.nblocks);
  ColeColeModel model;
  model.nblocks = run.nblocks;
  model.rho0.assign(run.a.model.data(), run.a.model.data() + n);
  model.m.assign(run.ip.ipchg.data(), run.ip.ipchg.data() + n);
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
  if (printressip(p) == 0) return 0;
  msgbeep();
  showstatus("Disk error 8");
  run.road = kRoadError;
  return 1;
}
