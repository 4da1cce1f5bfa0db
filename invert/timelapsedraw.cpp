// The sections of a later series of a time-lapse run after its step: its
// observed and calculated pseudosections and its model, under the data
// set's title with the number of the series.
#include <string>

#include "data/progress.h"
#include "data/textscan.h"
#include "invert/iterstep.h"
#include "invert/sectiondisplay.h"
#include "invert/timelapse.h"
#include "platform/platform.h"

void drawseriessections(DriverRun& run, int k) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  const TimeLapseState& tl = *run.timelapse;
  if (run.set.showsections != 1 || !c.hwnd || plat::getforegroundwindow() != c.hwnd) return;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  const size_t series = static_cast<size_t>(k);
  // A series with missing readings says how many its misfit leaves out.
  const int missing = missingreadings(run, k);
  std::string title = strf("%s - Time lapse data set %d", s.title, k + 1);
  if (missing > 0) title += strf(" (%d missing readings left out)", missing);
  RunSections what;
  what.shown = run.sectionopt;
  what.title = title.c_str();
  what.measured = s.ares.data() + series * m;
  what.calculated = tl.calc.data() + series * m;
  what.model = tl.model.data() + series * n;
  what.iteration = tl.timemethod == 1 ? tl.seqiter : run.iter;
  what.misfit = run.a.seriesrms[series];
  clearpaint(c.hwnd);
  drawrunsections(run, what);
}
