// The model-block display from its layout step: the surface path through the block layout, the borehole path through its seam.
#include "frame/modelblockdisplay.h"

#include "data/survey.h"
#include "data/tracelog.h"
#include "forward/modelgeometry.h"
#include "frame/blocklayout.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/settings.h"

std::function<void(plat::Window)> boreholeblockdisplay;

namespace {

void tracedisplay(const char* when) {
  tracelogf(traceflag, "%s Display Setmodel incrm %d nblocks %d nlayers %d\n", when, invset.incrm, modelgeom.nblocks,
            modelgeom.nlayers);
}

}  // namespace

void modelblockdisplay(plat::Window w) {
  if (dataset.boreflag != 0) {
    if (boreholeblockdisplay) boreholeblockdisplay(w);
    return;
  }
  if (mainframe.dataok == 0 || mainframe.datacount == 0) {
    plat::messagebox(w, "You must first read in a data file.", "Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  // A general array without a stated arrangement is laid out apart from
  // the model set-up, and is not traced.
  const bool traced = !(survey.earray == kGeneralArray && survey.earray2 == 0);
  if (traced) tracedisplay("Before");
  showblocklayout(w);
  if (traced) tracedisplay("After");
}
