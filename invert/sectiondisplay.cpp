// The sections of a surface run in the main window: one drawing routine for
// the display before the inversion, the end of each iteration and the final
// report.
#include "invert/sectiondisplay.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/iterstep.h"
#include "platform/memory.h"

namespace {

// The title of every section display of the run. The first data set of a
// time-lapse run says how many of its readings are missing, which its
// inversion (resistivity and IP) leaves out.
std::string displaytitle(const DriverRun& run) {
  const SurveyData& s = *run.call.data;
  std::string title = s.title;
  if (run.ntimes > 1) title += " - Initial data set";
  if (const int missing = missingreadings(run, 0); missing > 0)
    title += strf(" (%d missing readings left out)", missing);
  if (run.kind == DriverKind::ip && s.iptype > 0) title += " - Resistivity";
  return title;
}

// Apparent resistivities as the sections show them: with remote electrodes
// and exact factors, under the other geometric factor (general array: times
// the second factor over the first; other arrays: over the factor). IP
// values are shown as they are.
bool displayvalues(const SurveyData& s, const float* values, size_t m, bool ip, plat::WorkBuffer<float>& out) {
  if (!out.allocate(m)) return false;
  const bool convert = !ip && s.farflag > 0 && s.farexact == 1;
  for (size_t i = 0; i < m; ++i) {
    float v = values[i];
    if (convert) v = s.earray == kGeneralArray ? v * s.gfactor[m + i] / s.gfactor[i] : v / s.gfactor[i];
    out[i] = v;
  }
  return true;
}

// The block rectangles of the model (left and right, top and bottom of each
// block, unit spacings) for the block display.
bool blockrectangles(const DriverRun& run, plat::WorkBuffer<float>& xrect, plat::WorkBuffer<float>& zrect) {
  const ModelGeometry& g = *run.call.model;
  const int earray = run.call.data->earray;
  int64_t ncells = 0, nrects = 0;
  if (checkblockgeometry(g, run.iss, earray, &ncells, &nrects) != 0 || nrects != run.nblocks) return false;
  plat::WorkBuffer<float> xcell, zcell;
  const size_t cells = static_cast<size_t>(ncells), rects = static_cast<size_t>(nrects);
  if (!xcell.allocate(4 * cells) || !zcell.allocate(4 * cells) || !xrect.allocate(2 * rects) ||
      !zrect.allocate(2 * rects))
    return false;
  return setblockxz(xcell.data(), zcell.data(), xrect.data(), zrect.data(), g, run.iss, earray) == 0;
}

// The horizontal scale the sections are drawn at: the width's scale, or a
// smaller one where the drawing would pass the row of the progress windows
// along the window's bottom (the status line stands there all through the
// run, and would hide the last section's legend) or the bottom itself. The
// scale shrinks across and down alike, so the sections keep their shapes;
// the largest scale whose texts end above that row is found by bisection
// (the drawing's height grows with the scale). Where not even the texts fit,
// the width's scale stays.
float fittedscale(const SectionSet& set, int room) {
  if (sectionsetbottom(set) <= room) return set.xspac;
  SectionSet trial = set;
  trial.xspac = 0;
  if (sectionsetbottom(trial) > room) return set.xspac;
  float fits = 0, passes = set.xspac;
  for (int k = 0; k < 24; ++k) {
    trial.xspac = 0.5f * (fits + passes);
    if (sectionsetbottom(trial) <= room) fits = trial.xspac;
    else passes = trial.xspac;
  }
  return fits > 0 ? fits : set.xspac;
}

}  // namespace

void drawrunsections(DriverRun& run, const RunSections& what) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  const ModelGeometry& g = *c.model;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  const bool pseudo = what.shown[0] == 1 || what.shown[1] == 1, model = what.shown[2] == 1;
  if (pseudo && run.a.plotpos.size() < 2 * m) return;
  if (model && (run.a.blockpos.size() < 2 * n || !what.model)) return;
  if (what.shown[1] == 1 && !what.calculated) return;

  plat::WorkBuffer<float> measured, calculated;
  const float* observed = what.measured ? what.measured : s.ares.data();
  const bool ip = what.iptype != 0;
  if (what.shown[0] == 1 && !displayvalues(s, observed, m, ip, measured)) return;
  if (what.shown[1] == 1 && !displayvalues(s, what.calculated, m, ip, calculated)) return;
  plat::WorkBuffer<float> xrect, zrect;
  const bool blocks = dispset.modeldisplay != 0;
  if (model && blocks && !blockrectangles(run, xrect, zrect)) return;

  // Reverse pole-dipole data are drawn apart from the forward ones: the
  // forward data with their levels, or the reverse data when fewer than two
  // levels are forward.
  int first = 0, count = run.mdata, row0 = 0, rows = s.nlevels;
  if (s.nreverse > 0) {
    if (s.nfwdlev < 2) {
      first = run.mdata - s.nreverse, count = s.nreverse, row0 = s.nfwdlev, rows = s.nlevels - s.nfwdlev;
    } else {
      count = run.mdata - s.nreverse, rows = s.nfwdlev;
    }
  }
  const std::string title = what.title ? what.title : displaytitle(run);
  SectionSet set;
  set.kind = kNormalDisplay;
  for (size_t k = 0; k < 3; ++k) set.shown[k] = what.shown[k];
  set.ndisp = what.ndisp > 0 ? what.ndisp : s.earray2 != 0 ? 3 : 1;
  set.top = 4 * run.textheight + 8;
  set.left = run.leftmargin;
  set.clientwidth = run.clientwidth;
  set.charwidth = run.textwidth;
  set.charheight = run.textheight;
  set.xspac = run.xspac;
  set.depthextent = run.depthbottom;
  set.title = title.c_str();
  set.contlines = dispset.contlines;
  set.colourmode = dispset.colourmode;
  set.nlevels = run.nlevels;
  set.levels = what.levels ? what.levels : run.levels.data();
  set.levels2 = what.levels ? what.levels : run.levels.data();
  set.iptype = what.iptype;
  set.ipunit = what.ipunit;
  set.errvalue = what.misfit;
  set.iteration = what.iteration;
  set.xelec = c.elecx;
  set.nelectrodes = run.iss;
  set.xfirst = s.xfirst;
  set.spacing = s.unitspac;
  set.arraytype = s.earray;
  // The pseudosections.
  const size_t at = static_cast<size_t>(first);
  set.ndata = count;
  set.datx = run.a.plotpos.data() + at;
  set.datdepth = run.a.plotpos.data() + m + at;
  set.nrows = rows;
  set.rowcount = s.levcount.data() + row0;
  set.measured = measured.data() ? measured.data() + at : nullptr;
  set.calculated = calculated.data() ? calculated.data() + at : nullptr;
  // The model section: block centres for the contours, block corners for
  // the block display.
  set.modelx = blocks ? xrect.data() : run.a.blockpos.data();
  set.modeldepth = blocks ? zrect.data() : run.a.blockpos.data() + n;
  set.blocksperlayer = g.nblay.data();
  set.nlayers = run.nlayers;
  set.nmodel = run.nblocks;
  set.model = what.model;
  set.hwnd = c.hwnd;
  set.hdc = c.hdc;
  set.brushes = dispset.framebrushes;
  set.pens = dispset.framepens;
  set.textfont = dispset.textfont;
  set.exitfont = dispset.textfont;
  set.xspac = fittedscale(set, progressrowtop(c.hwnd));
  (what.drawer ? what.drawer : &plotsections)(set);
}

void drawcurrentsections(DriverRun& run) {
  RunSections what;
  what.shown = run.sectionopt;
  what.calculated = run.a.calc.size() >= static_cast<size_t>(run.mdata) ? run.a.calc.data() : nullptr;
  what.model = run.a.model.size() >= static_cast<size_t>(run.nblocks) ? run.a.model.data() : nullptr;
  what.iteration = run.iter;
  what.misfit = run.rmslog;
  drawrunsections(run, what);
}

void drawipstagesections(DriverRun& run) {
  DriverArrays& a = run.a;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  if (a.ipmodel.size() < n || a.ipcalc.size() < m || a.ipmodelshown.size() < n || a.ipobsshown.size() < m ||
      a.ipcalcshown.size() < m)
    return;
  const std::vector<float>& observed = run.call.data->ipdata;
  for (size_t j = 0; j < n; ++j) a.ipmodelshown[j] = 1000.0f * a.ipmodel[j];
  for (size_t i = 0; i < m; ++i) {
    a.ipobsshown[i] = 1000.0f * observed[i];
    a.ipcalcshown[i] = 1000.0f * a.ipcalc[i];
  }
  const std::string title = displaytitle(run);
  RunSections what;
  what.shown = run.sectionopt;
  what.title = title.c_str();
  what.measured = a.ipobsshown.data();
  what.calculated = a.ipcalcshown.data();
  what.model = a.ipmodelshown.data();
  what.iteration = run.ipiterations;
  what.misfit = 1000.0f * run.ipmisfit;
  what.iptype = 1;
  what.ipunit = "mV/V";
  drawrunsections(run, what);
}

void drawkalvrn8ipsections(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const DriverArrays& a = run.a;
  const IPState& ip = run.ip;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  if (s.iptype <= 0 || ip.calcip.size() < m || ip.ipchg.size() < n || a.calc.size() < m || a.model.size() < n ||
      s.ipdata.size() < m || s.ares.size() < m)
    return;
  plat::WorkBuffer<float> observed, calculated, model;
  if (!observed.allocate(m) || !calculated.allocate(m) || !model.allocate(n)) return;
  const auto shown = [&s](float chargeability, float resistivity) {
    return chgtoip(chargeability, resistivity, s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
  };
  for (size_t i = 0; i < m; ++i) {
    observed[i] = shown(s.ipdata[i], s.ares[i]);
    calculated[i] = shown(ip.calcip[i], a.calc[i]);
  }
  for (size_t j = 0; j < n; ++j) model[j] = shown(ip.ipchg[j], a.model[j]);

  std::array<float, kMaxLevels> levels = run.levels;
  if ((run.contouropt == kLinearLevels || run.contouropt == kLogLevels) && run.nlevels > 0 && n > 0) {
    float vmax = 0;
    float vmin = rminmax(run.nblocks, model.data(), vmax);
    if (run.sectionopt[0] + run.sectionopt[1] + run.sectionopt[2] > 1 && m > 0) {
      for (const plat::WorkBuffer<float>* values : {&observed, &calculated}) {
        float hi = 0;
        const float lo = rminmax(run.mdata, values->data(), hi);
        vmin = std::fmin(vmin, lo);
        vmax = std::fmax(vmax, hi);
      }
    }
    // Equal steps: the model chargeabilities reach down to their floor of
    // 1e-6, where ratios would spend most classes on values near nothing.
    colorlim(run.nlevels, levels.data(), kLinearLevels, vmax, vmin, run.call.hwnd);
  }
  const std::string title = std::string(s.title) + " - I.P.";
  RunSections what;
  what.shown = run.sectionopt;
  what.title = title.c_str();
  what.measured = observed.data();
  what.calculated = calculated.data();
  what.model = model.data();
  what.iteration = run.iter;
  what.misfit = ip.blockmisfit;
  what.iptype = s.iptype;
  what.ipunit = s.ipunit;
  what.levels = levels.data();
  drawrunsections(run, what);
}

void installsectiondrawing(DriverRun& run) {
  // kalvrn7's IP sections are those of its IP stage, kalvrn8's those of its
  // IP model.
  run.drawsections = [&run](bool ipsections) {
    if (!ipsections) drawcurrentsections(run);
    else if (run.kind == DriverKind::resistivity) drawipstagesections(run);
    else drawkalvrn8ipsections(run);
  };
}
