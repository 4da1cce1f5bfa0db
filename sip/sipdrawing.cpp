// The sections deconsip's stages draw into the main window: cylinder model
// sections and the Cole-Cole model sections, through replaceable drawers.
#include "sip/sipdrawing.h"

#include <algorithm>
#include <array>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "settings/displaysettings.h"
#include "sip/sipresstage.h"

int (*sipsectionsdrawer)(const SectionSet& s) = &plotsections;
int (*sipcolecoledrawer)(const SipSections& s, int* nexty) = &plotsip;
int (*sipcylinderdrawer)(const CylSection& s, const CylPixels& out) = &plotcyl;

namespace {

using Levels = std::array<float, kMaxLevels>;

// The tau, c and m groups of a Cole-Cole model vector.
constexpr int kGroups = 3;
constexpr const char* kTitles[kGroups] = {"Tau model section", "C exponent model section",
                                          "Chargeability model section"};
constexpr const char* kUnits[kGroups] = {"Tau in secs.", "C in units", "Chargeability in V/V"};
constexpr int kRules[kGroups] = {kLogLevels, kLinearLevels, kLinearLevels};

void colecolelevels(const DriverRun& run, const float* params, int groups, Levels* levels) {
  const size_t n = static_cast<size_t>(run.nblocks);
  for (int k = 0; k < groups; ++k) siplevels(run, run.nblocks, params + k * n, kRules[k], levels[k].data());
}

// tau, c and m of a line in three contoured model sections.
void linesections(DriverRun& run, const std::string& title, const float* params, int iteration, float misfit) {
  const SurveyData& s = *run.call.data;
  const size_t n = static_cast<size_t>(run.nblocks);
  if (run.a.blockpos.size() < 2 * n) return;
  Levels levels[kGroups];
  colecolelevels(run, params, kGroups, levels);
  SipSections c;
  c.maintitle = title.c_str();
  for (int k = 0; k < kGroups; ++k) {
    c.titles[k] = kTitles[k];
    c.units[k] = kUnits[k];
    c.levels[k] = levels[k].data();
    c.values[k] = params + k * n;
  }
  c.top = 3 * run.textheight;
  c.halfgap = run.textheight;
  c.startfont = c.endfont = dispset.textfont;
  ContourSection& l = c.line;
  l.xelec = run.call.elecx;
  l.nelectrodes = run.iss;
  l.xfirst = s.xfirst;
  l.spacing = s.unitspac;
  l.arraytype = s.earray;
  l.xspac = run.xspac;
  l.left = run.leftmargin;
  l.clientwidth = run.clientwidth;
  l.ndata = run.nblocks;
  l.datx = run.a.blockpos.data();
  l.datdepth = run.a.blockpos.data() + n;
  l.nrows = run.nlayers;
  l.rowcount = run.call.model->nblay.data();
  l.nlevels = run.nlevels;
  l.colourmode = dispset.colourmode;
  l.errvalue = misfit;
  l.iteration = iteration;
  l.hwnd = run.call.hwnd;
  l.hdc = run.call.hdc;
  l.brushes = dispset.framebrushes;
  l.pens = dispset.framepens;
  sipcolecoledrawer(c, nullptr);
}

// tau and c of a cylinder, one section below the other.
void cylindersections(DriverRun& run, const std::string& title, const float* params, int iteration, float misfit) {
  Levels levels[2];
  colecolelevels(run, params, 2, levels);
  const size_t n = static_cast<size_t>(run.nblocks);
  SipCylinderDrawing d;
  d.title = title.c_str();
  d.caption = "Tau in seconds";
  d.values = params;
  d.levels = levels[0].data();
  d.iteration = iteration;
  d.error = misfit;
  d.top = 2 * run.textheight;
  d.height = run.clientheight / 2;
  const int below = sipcylindersection(run, d);
  d.caption = "C in units";
  d.values = params + n;
  d.levels = levels[1].data();
  d.iteration = 0;
  d.top = below + 2 * run.textheight + 4;
  sipcylindersection(run, d);
}

}  // namespace

void siplevels(const DriverRun& run, int n, const float* values, int type, float* levels) {
  if (run.nlevels <= 0 || n <= 0) return;
  float hi = 0;
  const float lo = rminmax(n, values, hi);
  colorlim(run.nlevels, levels, type, hi, lo, run.call.hwnd);
}

int sipcylindertop(const DriverRun& run, int height) {
  const DriverArrays& a = run.a;
  const int ch = run.textheight;
  const size_t corners = 8 * static_cast<size_t>(std::max(run.nblocks, 0));
  const size_t marks = 2 * static_cast<size_t>(std::max(run.iss, 0));
  const int sh = height - 4 * ch - 28;
  if (corners == 0 || a.cylpolyx.size() < corners || a.cylmarkx.size() < marks || sh <= 0) return 0;
  // The scale plotcyl gives a section of this height, over the z range of
  // the block corners; the marks reach above the centre by their largest z.
  const auto [zmin, zmax] = std::minmax_element(a.cylpolyx.data(), a.cylpolyx.data() + corners);
  if (!(*zmax > *zmin)) return 0;
  float reach = *zmax;
  for (size_t k = 0; k < marks; ++k) reach = std::max(reach, a.cylmarkx[k]);
  const float scale = static_cast<float>(sh) / (*zmax - *zmin);
  // The iteration line stands one text line and 2 pixels above the highest
  // mark, which lies reach x scale above the centre (top + sh / 2); the
  // title fills the line from y = 1, and a pixel is left between them.
  return 2 * ch + 4 + iround(scale * reach) - sh / 2;
}

int sipcylindersection(DriverRun& run, const SipCylinderDrawing& d) {
  const DriverArrays& a = run.a;
  // A section with an iteration line moves down, with its bottom kept,
  // until that line clears the title.
  int top = d.top, height = d.height;
  if (d.iteration > 0) {
    const int clear = sipcylindertop(run, d.height);
    if (clear > top) {
      height -= clear - top;
      top = clear;
    }
  }
  CylSection s;
  s.maintitle = d.title ? d.title : run.call.data->title;
  s.caption = d.caption;
  s.label = d.label;
  s.iteration = d.iteration;
  s.error = d.error;
  s.nelectrodes = run.iss;
  s.nrings = run.nlayers;
  // Electrode e sits at the angle 2 pi (e - 1) / iss of cylcorners' tables,
  // and the section's x is their sine part, its z (upward) their cosine
  // part: electrode 1 at the top and the numbering clockwise, as the
  // Cylindrical Sections Window draws the same model.
  s.markx = a.cylmarky.data();
  s.markz = a.cylmarkx.data();
  s.nblocks = run.nblocks;
  s.cornerx = a.cylpolyy.data();
  s.cornerz = a.cylpolyx.data();
  s.ncorners = a.cylnvert.data();
  s.values = d.values;
  s.nlevels = run.nlevels;
  s.levels = d.levels;
  s.clientwidth = run.clientwidth;
  s.charwidth = run.textwidth;
  s.charheight = run.textheight;
  s.top = top;
  s.height = height;
  s.hwnd = run.call.hwnd;
  s.hdc = run.call.hdc;
  s.brushes = dispset.framebrushes;
  s.pens = dispset.framepens;
  return sipcylinderdrawer(s, CylPixels{});
}

float sipcylindermisfit(const DriverRun& run) {
  if (run.mdata < 1 || run.a.calc.size() < static_cast<size_t>(run.mdata)) return 0.0f;
  return logrmspercent(sipobserved(run), run.a.calc.data(), run.mdata);
}

void sipdrawcylinder(DriverRun& run, const float* values, const char* caption, int iteration) {
  Levels levels{};
  siplevels(run, run.nblocks, values, kLinearLevels, levels.data());
  SipCylinderDrawing d;
  d.caption = caption;
  d.values = values;
  d.levels = levels.data();
  d.iteration = iteration;
  d.error = sipcylindermisfit(run);
  d.top = 2 * run.textheight;
  d.height = run.clientheight - d.top - 4 * run.textheight;
  sipcylindersection(run, d);
}

void sipdrawcolecole(DriverRun& run, const float* params, int iteration, float misfit) {
  const SurveyData& s = *run.call.data;
  clearpaint(run.call.hwnd);
  const std::string title = std::string(s.title) + " - SIP model";
  if (s.cylflag != 0) cylindersections(run, title, params, iteration, misfit);
  else linesections(run, title, params, iteration, misfit);
}
