// The questions after an iteration of the cross-borehole inversion: more
// iterations at the limit, slow convergence, unusual model resistivities;
// an answer that changed a setting brings the section back.
#include <cmath>

#include "borehole/bore4iter.h"
#include "data/resultcodes.h"
#include "invert/modelcheck.h"
#include "lsq/messages.h"
#include "settings/questions.h"

namespace {

int ending(Bore4DriverRun& r) {
  r.road = kRoadEnd;
  return 1;
}

// The relative fall of the misfit in this iteration, percent.
float misfitchange(const Bore4DriverRun& r) {
  return r.misfitstart > 0 ? (r.misfitstart - r.misfit) * 100.0f / r.misfitstart : 0.0f;
}

}  // namespace

int bore4questions(Bore4DriverRun& r) {
  const bool batch = r.call.batchjobs != 0;
  const plat::Window owner = r.call.hwnd;
  r.settingschanged = false;
  if (!batch && r.iter >= r.set.niter) {
    if (!askmoreiterations(owner, r.set.niter)) return ending(r);
    r.settingschanged = true;
  }
  if (r.iter >= 2 && r.iter < r.set.niter) {
    const float change = misfitchange(r);
    if (change < r.set.convlimit) {
      if (!askconvergence(owner, change, r.set.convlimit, batch)) return ending(r);
      r.settingschanged = true;
    }
  }
  if (r.iter < r.set.niter && r.set.checkres == 1 && !batch) {
    char text[kLsqMessageSize];
    const ModelWarning w =
        findmodelwarning(r.model.data(), r.nblocks, r.m.nblay.data(), r.m.nlayers, text, sizeof text);
    if (w != ModelWarning::none) {
      if (!askmodelwarning(owner, w, text, r.fmarq, r.set.checkres)) return ending(r);
      r.settingschanged = true;
    }
  }
  if (r.settingschanged) drawboresection(r);
  return kOk;
}
