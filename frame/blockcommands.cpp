// The model-block display (503) and the two layout options that end in it: the extended model (1320) and blocks of the same width (1462).
#include <numeric>
#include <vector>

#include "data/progress.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "forward/modelgeometry.h"
#include "frame/blocklayout.h"
#include "frame/boreholeblocks.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

namespace {

void warn(plat::Window w, const char* text) {
  plat::messagebox(w, text, "Message", plat::kMbOk | plat::kMbIconWarning);
}

void boreholeblocks(plat::Window w) {
  if (layoutborehole(w, 1) != 0) return;
  clearpaint(w);
  // Each block coloured by its own number, from 1.
  std::vector<float> numbers(static_cast<size_t>(std::max(modelgeom.nblocks, 0)));
  std::iota(numbers.begin(), numbers.end(), 1.0f);
  showboreholeblocks(w, BoreholeDisplay::blocks, numbers.data());
}

void surfaceblocks(plat::Window w) {
  if (mainframe.dataok == 0 || mainframe.datacount == 0) {
    warn(w, "You must first read in a data file.");
    return;
  }
  const bool general = survey.earray == kGeneralArray && survey.earray2 == 0;
  if (!general)
    tracelogf(traceflag, "Before Display Setmodel incrm %d nblocks %d nlayers %d\n", invset.incrm, modelgeom.nblocks,
              modelgeom.nlayers);
  showblocklayout(w);
  if (!general)
    tracelogf(traceflag, "After Display Setmodel incrm %d nblocks %d nlayers %d\n", invset.incrm, modelgeom.nblocks,
              modelgeom.nlayers);
}

// 503.
void modelblockscommand(plat::Window w) { showmodelblocks(w); }

// 1320 and 1462: the option's dialog, then the blocks laid out with it.
void layoutoptioncommand(plat::Window w) {
  const int id = runningcommand();
  if (mainframe.datacount < 1) {
    warn(w, "You must first read in a data file.");
    return;
  }
  if (dataset.boreflag != 0) {
    warn(w, id == 1320 ? "This option is not relevant\nfor borehole data sets"
                       : "This option is not relevant\nfor borehole surveys.");
    return;
  }
  const intptr_t result = opensettingsdialog(w, id == 1320 ? "EXTMDiaBox" : "SameWidthDiaBox");
  if (result < 0) return;
  // The layout is made anew with the option; the sensitivities stored for
  // the old one go with it, whichever way the dialog ended (a new layout
  // under old sensitivities would colour its blocks with another layout's values).
  forgetblocklayout();
  showmodelblocks(w);
}

}  // namespace

void showmodelblocks(plat::Window w) {
  if (dataset.boreflag != 0)
    boreholeblocks(w);
  else
    surfaceblocks(w);
}

void installblockcommands() {
  setcommandhandler(503, &modelblockscommand);
  setcommandhandler(1320, &layoutoptioncommand);
  setcommandhandler(1462, &layoutoptioncommand);
}
