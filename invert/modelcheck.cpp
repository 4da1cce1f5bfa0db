// The check of the model resistivities at the end of an iteration: values so
// low or so high, or a contrast so large, that the inversion has probably
// become unstable.
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/ipstep.h"
#include "invert/stages.h"
#include "lsq/messages.h"
#include "platform/platform.h"

namespace {

constexpr float kLowest = 0.02f;       // ohm.m; any negative value counts as below it
constexpr float kHighest = 200000.0f;  // ohm.m
constexpr float kContrast = 60000.0f;  // largest over smallest value

// The warning on one block: Yes raises the damping and offers to stop the
// checks for the rest of the run. False when the user ends the iterations.
bool warnblock(DriverRun& run, const char* text) {
  if (ipautostage(run)) return false;  // the IP stage starts instead
  const plat::Window owner = run.call.hwnd;
  msgbeep2();
  run.questionasked = 1;
  if (plat::messagebox(owner, text, "Resistivity Warning", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
    return false;
  run.fmarq *= 1.5f;
  if (plat::messagebox(owner,
                       "Do you want the program to continue checking for\n"
                       "unusually high or low model resistivity values?",
                       "Model resistivity check", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes)
    run.set.checkres = 0;
  return true;
}

}  // namespace

int checkmodel(DriverRun& run) {
  const ModelGeometry& g = *run.call.model;
  const float* model = run.a.model.data();
  if (!model || run.nblocks < 1) return kOk;
  float vmin = model[0], vmax = model[0];
  char text[kLsqMessageSize];
  int k = 0;
  for (int l = 1; l <= g.nlayers; ++l) {
    for (int b = 1; b <= g.nblay[static_cast<size_t>(l - 1)] && k < run.nblocks; ++b, ++k) {
      const float v = model[k];
      if (v < kLowest || v > kHighest) {
        // One warning per iteration: after it the scan and the contrast test end.
        if (v < kLowest) msglowres(text, sizeof text, b, l, v);
        else msghighres(text, sizeof text, b, l, v);
        return warnblock(run, text) ? kOk : 1;
      }
      if (v < vmin) vmin = v;
      if (v > vmax) vmax = v;
    }
  }
  if (vmax > kContrast * vmin) {
    if (ipautostage(run)) return 1;
    msgbeep2();
    run.questionasked = 1;
    msgcontrast(text, sizeof text);
    if (plat::messagebox(run.call.hwnd, text, "Quit inversion?", plat::kMbYesNo | plat::kMbIconQuestion) !=
        plat::kIdYes)
      return 1;
  }
  return kOk;
}
