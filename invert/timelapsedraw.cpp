// The sections of a later series of a time-lapse run after its step: its
// observed and calculated pseudosections and its model, under the data
// set's title with the number of the series.
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/startmodel.h"
#include "invert/timelapse.h"
#include "platform/platform.h"

void drawseriessections(DriverRun& run, int k) {
  const InversionRun& c = run.call;
  const SurveyData& s = *c.data;
  TimeLapseState& tl = *run.timelapse;
  if (run.set.showsections != 1 || !c.hwnd || plat::getforegroundwindow() != c.hwnd) return;
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  const std::string title = strf("%s - Time lapse data set %d", s.title, k + 1);
  std::vector<float> observed(m), calculated(m);
  shownvalues(s, s.ares.data() + static_cast<size_t>(k) * m, observed.data());
  shownvalues(s, tl.calc.data() + static_cast<size_t>(k) * m, calculated.data());

  SectionSet set;
  const int first = sectionbase(run, set);
  set.title = title.c_str();
  set.measured = observed.data() + first;
  set.calculated = calculated.data() + first;
  // The model at the centres of its blocks; the block display needs block
  // corners, which the run does not keep, so there only the
  // pseudosections are drawn.
  if (dispset.modeldisplay == 0) {
    set.modelx = run.a.blockpos.data();
    set.modeldepth = run.a.blockpos.data() + n;
    set.blocksperlayer = c.model->nblay.data();
    set.nlayers = run.nlayers;
    set.nmodel = run.nblocks;
    set.model = tl.model.data() + static_cast<size_t>(k) * n;
  } else {
    set.shown[2] = 0;
  }
  set.iteration = tl.timemethod == 1 ? tl.seqiter : run.iter;
  set.errvalue = 100.0f * run.a.seriesrms[static_cast<size_t>(k)];
  clearpaint(c.hwnd);
  plotsections(set);
}
