// The plotting positions of a run's data and the display of the data before
// the inversion starts: the measured pseudosection, or a line that names the
// data set.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/pseudodepth.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/sectiondisplay.h"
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
void initialdisplay(DriverRun& run) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  setuptrace(run, "kalvrn7 1.2i\n");
  // From here on the display holds three sections when the data have
  // pseudosections (the calculated one and the model follow with the first
  // iteration), else the model section alone.
  run.sectionopt = s.earray2 != 0 ? std::array<int, 3>{1, 1, 1} : std::array<int, 3>{0, 0, 1};
  if (plat::getforegroundwindow() != c.hwnd) {
    showstatus(strf("Inverting data set %s.", s.title).c_str());
    return;
  }
  if (run.set.showsections == 1 && s.earray2 != 0 && run.set.invvariable != 1) {
    // The measured pseudosection under the data title.
    RunSections measured;
    measured.shown = {1, 0, 0};
    clearpaint(c.hwnd);
    drawrunsections(run, measured);
    return;
  }
  // kalvrn7 and deconsip write the line in a dark red and go back to black;
  // kalvrn8 keeps the colour it has.
  const bool resistivity = run.kind != DriverKind::ip;
  if (resistivity) plat::settextcolor(c.hdc, plat::rgb(5, 0, 0));
  plat::textout(c.hdc, 8, run.textrow, strf("Inverting data set %s...", s.title).c_str());
  if (resistivity) plat::settextcolor(c.hdc, plat::rgb(0, 0, 0));
  plat::TextMetrics tm;
  if (plat::gettextmetrics(c.hdc, &tm)) run.textrow += tm.height;
}
