// The model section of the cross-borehole inversion in the main window:
// its scale, set once before the first iteration, and its drawing after
// every iteration and after an answer that changed a setting.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "borehole/bore4iter.h"
#include "data/colourtable.h"
#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "settings/displaysettings.h"

int (*boresectiondrawer)(const BoreholeSection& s, int* nexty) = &plotsectionsbor4;

void boresectionscale(Bore4DriverRun& r) {
  // From the line's start to its last surface electrode or the farthest
  // block corner, from the surface to the deepest corner.
  float xmax = r.e.isstop > 0 ? r.e.surfx[r.e.isstop - 1] : 0.0f;
  float zmax = r.m.zmaxcorner;
  if (!r.m.cornerx.empty()) {
    float cmax = 0;
    rminmax(static_cast<int>(r.m.cornerx.size()), r.m.cornerx.data(), cmax);
    xmax = std::max(xmax, cmax);
    rminmax(static_cast<int>(r.m.cornerz.size()), r.m.cornerz.data(), cmax);
    zmax = std::max(zmax, cmax);
  }
  SecScale out;
  r.sectionscale = secscale(0, zmax, 0, xmax, 8, 8, out, r.call.hwnd, r.call.hdc);
  r.sectionleft = out.left;
  r.sectiontop = out.top;
}

void drawboresection(Bore4DriverRun& r) { drawboresection(r, false); }

void drawboresection(Bore4DriverRun& r, bool ip) {
  const SurveyData& s = r.s;
  static_assert(std::tuple_size<decltype(r.sectionlevels)>::value >= kMaxLevels);
  const int nlevels = std::min(nclasses(dispset.colourmode), kMaxLevels);
  // The IP model is shown in the output IP type, on levels of its own range.
  std::vector<float> ipvalues;
  std::array<float, 32> iplevels{};
  float* levels = ip ? iplevels.data() : r.sectionlevels.data();
  const float* values = r.model.data();
  if (ip) {
    ipvalues.resize(static_cast<size_t>(r.nblocks));
    for (size_t b = 0; b < ipvalues.size(); ++b)
      ipvalues[b] = chgtoip(r.ipmodel[b], r.model[b], s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
    values = ipvalues.data();
  }
  const int rule = r.set.contouropt;
  if (ip || !r.sectionlevelschosen || rule == kLinearLevels || rule == kLogLevels) {
    float vmax = 0;
    const float vmin = rminmax(r.nblocks, values, vmax);
    // The user's levels are asked for once, for the resistivities; the
    // chargeabilities, which may be 0, go on linear levels.
    colorlim(nlevels, levels, ip ? kLinearLevels : rule, vmax, vmin, r.call.hwnd);
    if (!ip) r.sectionlevelschosen = true;
  }
  const char* suffix = ip ? " - I.P. Model" : s.iptype > 0 ? " - Resistivity Model" : "";
  const std::string title = std::string(s.title) + suffix;
  const std::string unittext = ip ? std::string("I.P. in ") + s.ipunit : std::string("Resistivity in ohm.m");
  clearpaint(r.call.hwnd);

  BoreholeSection b;
  QuadSection& q = b.section;
  q.centring = kBarCentred;
  q.electrodes[0] = {r.e.isstop, r.e.surfx, r.e.surfz};
  q.corners = 4;
  q.title = title.c_str();
  q.iteration = r.iter;
  q.rms = ip ? r.itermisfitip[static_cast<size_t>(r.iter)] : 100.0f * r.misfit;
  q.caption = ip ? "Model I.P. section" : "Model resistivity section";
  q.unittext = unittext.c_str();
  q.nlevels = nlevels;
  q.levels = levels;
  q.values = values;
  q.xfirst = s.xfirst;
  q.spacing = s.unitspac;
  q.nlayers = r.m.nlayers;
  q.blocksperlayer = r.m.nblay.data();
  q.nblocks = r.nblocks;
  q.cornerx = r.m.cornerx.data();
  q.cornerz = r.m.cornerz.data();
  q.left = r.sectionleft;
  q.top = r.sectiontop;
  q.scale = r.sectionscale;
  q.hwnd = r.call.hwnd;
  q.hdc = r.call.hdc;
  q.brushes = dispset.framebrushes;
  q.pens = dispset.framepens;
  b.nregions = s.nregions;
  b.regioncorners = s.regnvert.data();
  b.regionx = s.regx.data();
  b.regionz = s.regz.data();
  b.topography = s.tflag > 0 ? 1 : 0;
  b.labelx = s.xsurf.data();
  b.nboreholes = r.e.nbore;
  b.headelectrode = s.borepos.data();
  b.perborehole = r.e.nborelec;
  b.boreholex = s.xbore.data();
  b.boreholextopo = r.e.borex;
  b.boreholez = r.e.borez;
  tracelogf(traceflag, "start plotsectionsbor4f 2\n");
  if (boresectiondrawer) boresectiondrawer(b, nullptr);
  tracelogf(traceflag, "end plotsectionsbor4f 2\n");
}
