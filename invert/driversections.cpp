// Section layout of a surface inversion run: the margins and plotting scale
// of the sections in the main window, and the contour levels of the initial
// sections. The set-up is complete once they are known.
#include "data/colourtable.h"
#include "data/numeric.h"
#include "data/resultcodes.h"
#include "draw/draw.h"
#include "invert/driverrun.h"

namespace {

// SEAM(calxspac): the horizontal plotting scale of the sections, pixels per
// unit spacing, from calxspac of the section drawing once it is in; until
// then the scale stays 0 and nothing is drawn with it.
float sectionscale(DriverRun& /*run*/) { return 0.0f; }

}  // namespace

int sectionlayout(DriverRun& run) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  run.leftmargin = 8 * c.charwidth + 4;
  run.sectiongap = 2 * c.charwidth;
  if (run.iss < 1) {
    run.road = kRoadError;
    return 1;
  }
  run.xspac = sectionscale(run);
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
  return kOk;
}
