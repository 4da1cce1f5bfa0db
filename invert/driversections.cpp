// Section layout of a surface inversion run: the margins and plotting scale
// of the sections in the main window, the contour levels of the initial
// sections and the run's drawing of its sections. The set-up is complete
// once they are known.
#include "data/colourtable.h"
#include "data/numeric.h"
#include "data/resultcodes.h"
#include "draw/draw.h"
#include "invert/driverrun.h"
#include "invert/sectiondisplay.h"

namespace {

// The section drawing's own scale, in the argument order the drivers use.
float drawingscale(int inspacings, int arraytype, int general, const float* xelec, float spacing, int /*ntimes*/,
                   int nelectrodes, float* xspac, int* xlength, int leftmargin, int rightmargin, int* charwidth,
                   int* charheight, int* clientwidth, int* clientheight, plat::Window hwnd, plat::Dc hdc) {
  SectionScale out;
  const float scale =
      calxspac(inspacings, arraytype, general, xelec, spacing, nelectrodes, leftmargin, rightmargin, out, hwnd, hdc);
  *xspac = out.xspac;
  *xlength = out.xlength;
  *charwidth = out.charwidth;
  *charheight = out.charheight;
  *clientwidth = out.clientwidth;
  *clientheight = out.clientheight;
  return scale;
}

}  // namespace

SectionScaleFn calxspachook = drawingscale;

int sectionlayout(DriverRun& run) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  run.leftmargin = 8 * c.charwidth + 4;
  run.sectiongap = 2 * c.charwidth;
  if (run.iss < 1) {
    run.road = kRoadError;
    return 1;
  }
  // The scale all sections of the run share, with the text metrics and the
  // window size the later stages lay out their sections with.
  if (calxspachook)
    run.xspac = calxspachook(s.tflag, s.earray, s.earray2, c.elecx, s.unitspac, 0, run.iss, &run.xwidth,
                             &run.xlength, run.leftmargin, run.sectiongap, &run.textwidth, &run.textheight,
                             &run.clientwidth, &run.clientheight, c.hwnd, c.hdc);
  setuptrace(run, "kalvrn7 1.2g2\n");
  run.result = kSetupComplete;
  run.iter = 0;

  // Levels of the initial sections over the observed values; values that are
  // not positive have no logarithm, so the levels are linear then.
  run.nlevels = nclasses(dispset.colourmode);
  float amax = 0;
  const float amin = run.mdata > 0 ? rminmax(run.mdata, s.ares.data(), amax) : 0.0f;
  if (amin <= 0.0f) run.contouropt = 1;
  colorlim(run.nlevels, run.levels.data(), run.contouropt, amax, amin, c.hwnd);
  run.sectionopt = s.earray2 != 0 ? std::array<int, 3>{1, 0, 0} : std::array<int, 3>{0, 0, 1};
  // The sections of the later displays are drawn on this layout.
  installsectiondrawing(run);
  return kOk;
}
