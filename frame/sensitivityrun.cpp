// The driver runs of the model-block and sensitivity displays, and the block sensitivities they leave for the next display.
#include <algorithm>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "platform/platform.h"

namespace {

std::vector<float> g_sens;
float g_avgsens = 0;

}  // namespace

std::vector<float>& storedblocksens() { return g_sens; }
float storedavgsens() { return g_avgsens; }

int rundisplaydriver(plat::Window w, DriverChoice c, int drawblocks) {
  std::string results = workfilepath(kSensitivityResults);
  const std::string temporary = results;
  const bool sensitivities = drawblocks != 1;
  if (sensitivities) {
    // Room for the sensitivities and uncertainties of every block, and for
    // one value per cell of the layers should a fine layout be rebuilt from them.
    const size_t cells = static_cast<size_t>(std::max(modelgeom.nlayers, 0)) *
                         static_cast<size_t>(std::max(survey.iss - 1, 0));
    g_sens.assign(std::max(2 * static_cast<size_t>(std::max(modelgeom.nblocks, 1)), cells), 0.0f);
    g_avgsens = 0;
  }
  const int result = calldriver(c, w, [&](InversionRun& run) {
    run.sensonly = 1;
    run.drawblocks = drawblocks;
    run.resultfile = &results;
    if (sensitivities) {
      run.blocksens = g_sens.data();
      run.avgsens = &g_avgsens;
    }
  });
  // Nothing of a display run is kept as results.
  plat::deletefile(temporary.c_str());
  return result;
}

DriverChoice boreholedriver() { return survey.nbore == 2 ? DriverChoice::deconbor : DriverChoice::deconbor4; }

int layoutborehole(plat::Window w, int drawblocks) {
  if (boreholelayout(w) != 0) return dataset.layoutstatus;
  if (dataset.senscomputed == 0) rundisplaydriver(w, boreholedriver(), drawblocks);
  return dataset.layoutstatus;
}
