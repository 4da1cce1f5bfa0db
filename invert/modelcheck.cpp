// The check of the model resistivities at the end of an iteration: values so
// low or so high, or a contrast so large, that the inversion has probably
// become unstable.
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/ipstep.h"
#include "invert/modelcheck.h"
#include "invert/stages.h"
#include "lsq/messages.h"
#include "platform/platform.h"

namespace {

constexpr float kLowest = 0.02f;       // ohm.m; any negative value counts as below it
constexpr float kHighest = 200000.0f;  // ohm.m
constexpr float kContrast = 60000.0f;  // largest over smallest value

}  // namespace

ModelWarning findmodelwarning(const float* model, int nblocks, const int* nblay, int nlayers, char* text,
                              size_t size) {
  if (!model || nblocks < 1) return ModelWarning::none;
  float vmin = model[0], vmax = model[0];
  int k = 0;
  for (int l = 1; l <= nlayers; ++l) {
    for (int b = 1; b <= nblay[l - 1] && k < nblocks; ++b, ++k) {
      const float v = model[k];
      if (v < kLowest || v > kHighest) {
        // One warning per iteration: after it the scan and the contrast test end.
        if (v < kLowest) msglowres(text, size, b, l, v);
        else msghighres(text, size, b, l, v);
        return ModelWarning::block;
      }
      if (v < vmin) vmin = v;
      if (v > vmax) vmax = v;
    }
  }
  if (vmax > kContrast * vmin) {
    msgcontrast(text, size);
    return ModelWarning::contrast;
  }
  return ModelWarning::none;
}

bool askmodelwarning(plat::Window owner, ModelWarning warning, const char* text, float& fmarq, int& checkres) {
  if (warning == ModelWarning::none) return true;
  msgbeep2();
  const unsigned question = plat::kMbYesNo | plat::kMbIconQuestion;
  if (warning == ModelWarning::contrast) return plat::messagebox(owner, text, "Quit inversion?", question) == plat::kIdYes;
  if (plat::messagebox(owner, text, "Resistivity Warning", question) != plat::kIdYes) return false;
  fmarq *= 1.5f;
  if (plat::messagebox(owner,
                       "Do you want the program to continue checking for\n"
                       "unusually high or low model resistivity values?",
                       "Model resistivity check", question) != plat::kIdYes)
    checkres = 0;
  return true;
}

int checkmodel(DriverRun& run) {
  const ModelGeometry& g = *run.call.model;
  char text[kLsqMessageSize];
  const ModelWarning w =
      findmodelwarning(run.a.model.data(), run.nblocks, g.nblay.data(), g.nlayers, text, sizeof text);
  if (w == ModelWarning::none) return kOk;
  if (ipautostage(run)) return 1;  // the IP stage starts instead
  run.questionasked = 1;
  return askmodelwarning(run.call.hwnd, w, text, run.fmarq, run.set.checkres) ? kOk : 1;
}
