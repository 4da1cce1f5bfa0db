// The plotting positions of a run's data and the display of the data before
// the inversion starts: the measured pseudosection, or a line that names the
// data set.
#include <algorithm>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/startmodel.h"
#include "platform/platform.h"

// ---- plotting positions ---------------------------------------------------------------------------
int plotpositions(DriverRun& run) {
  SurveyData& s = *run.call.data;
  const ModelGeometry& g = *run.call.model;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  if (!commit(run, run.a.plotpos, 2 * m) || !commit(run, run.a.blockpos, 2 * n)) return arraysmissing(run);
  // The general array's positions come from the read (pseudodepths, then x).
  std::vector<float> given(2 * m);
  if (s.earray == kGeneralArray)
    for (size_t i = 0; i < m; ++i) given[i] = s.psdepth[i], given[m + i] = s.xmid[i];
  float* x = run.a.plotpos.data();
  float* z = x + m;
  setpsdepth(given.data(), run.iss, run.layerstride, g.zd.data(), s.unitspac, run.mdata, s.firstelec.data(),
             s.earray, s.earray == kGeneralArray ? 0 : s.earray2, s.spacunits.data(), s.nfac.data(), run.nlayers,
             g.nblay.data(), s.xfirst, x, z, run.a.blockpos.data(), run.a.blockpos.data() + n, g.xblock.data(),
             g.xblockf.data(), s.xelec.data(), s.dipolelen / s.unitspac);
  if (run.call.plotpos) std::copy(x, x + 2 * m, run.call.plotpos);

  // The sections reach from the shallower of the first pseudodepth and the
  // first layer boundary down to the deeper of the last ones.
  const float lastlayer = g.zd[static_cast<size_t>(run.nlayers)];
  run.depthtop = m > 0 ? std::min(z[0], g.zd[1]) : g.zd[1];
  run.depthbottom = m > 0 ? std::max(z[m - 1], lastlayer) : lastlayer;
  const int room = run.clientheight - 16 * (run.textheight + 1);
  run.depthscale = room > 0 ? run.depthbottom * 3.0f * run.xspac / static_cast<float>(room) : 1.0f;
  return kOk;
}

// ---- the initial display -----------------------------------------------------------------------------
int sectionbase(DriverRun& run, SectionSet& set) {
  const SurveyData& s = *run.call.data;
  const InversionRun& c = run.call;
  const size_t m = static_cast<size_t>(run.mdata);
  // Reverse pole-dipole data are drawn apart from the forward ones.
  int first = 0, count = run.mdata, row0 = 0, rows = s.nlevels;
  if (s.nreverse > 0) {
    if (s.nfwdlev < 2) {
      first = run.mdata - s.nreverse, count = s.nreverse, row0 = s.nfwdlev, rows = s.nlevels - s.nfwdlev;
    } else {
      count = run.mdata - s.nreverse, rows = s.nfwdlev;
    }
  }
  set.kind = kNormalDisplay;
  for (int k = 0; k < 3; ++k) set.shown[k] = run.sectionopt[static_cast<size_t>(k)];
  set.ndisp = s.earray2 != 0 ? 3 : 1;
  set.top = 4 * run.textheight + 8;
  set.left = run.leftmargin;
  set.clientwidth = run.clientwidth;
  set.charwidth = run.textwidth;
  set.charheight = run.textheight;
  set.xspac = run.xspac;
  set.depthextent = run.depthbottom;
  set.colourmode = dispset.colourmode;
  set.nlevels = run.nlevels;
  set.levels = run.levels.data();
  set.levels2 = run.levels.data();
  set.xelec = c.elecx;
  set.nelectrodes = run.iss;
  set.xfirst = s.xfirst;
  set.spacing = s.unitspac;
  set.arraytype = s.earray;
  set.ndata = count;
  set.datx = run.a.plotpos.data() + first;
  set.datdepth = run.a.plotpos.data() + m + first;
  set.nrows = rows;
  set.rowcount = s.levcount.data() + row0;
  set.hwnd = c.hwnd;
  set.hdc = c.hdc;
  set.brushes = dispset.framebrushes;
  set.pens = dispset.framepens;
  set.textfont = dispset.textfont;
  set.exitfont = dispset.textfont;
  return first;
}

void shownvalues(const SurveyData& s, const float* values, float* shown) {
  const size_t m = static_cast<size_t>(s.mdata);
  std::copy(values, values + m, shown);
  if (s.farflag > 0 && s.farexact == 1)
    for (size_t i = 0; i < m; ++i)
      shown[i] = s.earray == kGeneralArray ? shown[i] * s.gfactor[m + i] / s.gfactor[i] : shown[i] / s.gfactor[i];
}

namespace {

// The measured pseudosection under the data title.
void drawmeasured(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  std::string title = s.title;
  if (run.ntimes > 1) title += " - Initial data set";
  if (run.kind == DriverKind::ip && s.iptype > 0) title += " - Resistivity";
  std::vector<float> shown(static_cast<size_t>(run.mdata));
  shownvalues(s, s.ares.data(), shown.data());
  SectionSet set;
  const int first = sectionbase(run, set);
  set.title = title.c_str();
  set.measured = shown.data() + first;
  clearpaint(run.call.hwnd);
  plotsections(set);
}

}  // namespace

void initialdisplay(DriverRun& run) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  setuptrace(run, "kalvrn7 1.2i\n");
  if (plat::getforegroundwindow() != c.hwnd) {
    showstatus(strf("Inverting data set %s.", s.title).c_str());
    return;
  }
  if (run.set.showsections == 1 && s.earray2 != 0 && run.set.invvariable != 1) {
    drawmeasured(run);
    return;
  }
  // kalvrn7 writes the line in a dark red and goes back to black; kalvrn8
  // keeps the colour it has.
  const bool resistivity = run.kind == DriverKind::resistivity;
  if (resistivity) plat::settextcolor(c.hdc, plat::rgb(5, 0, 0));
  plat::textout(c.hdc, 8, run.textrow, strf("Inverting data set %s...", s.title).c_str());
  if (resistivity) plat::settextcolor(c.hdc, plat::rgb(0, 0, 0));
  plat::TextMetrics tm;
  if (plat::gettextmetrics(c.hdc, &tm)) run.textrow += tm.height;
}
