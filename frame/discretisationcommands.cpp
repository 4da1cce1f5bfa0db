// The model-discretisation commands (502 and 409, 505, 512, 513, 514): the layer thicknesses, hand-edited layer depths, the block count limit, the side blocks and the block width, each followed by the layout it asks for.
//
// Sections: 1 shared steps, 2 the layer thicknesses (502, 409), 3 the layer
// depths (505), 4 the block options (512, 513, 514), 5 the installer.
//
// The dispatch has already refused a command while a window owns the main
// window, cleared the client area and set lastcmd (409 stores 502).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "frame/askincgn.h"
#include "frame/blocklayout.h"
#include "frame/commands.h"
#include "frame/invertcommand.h"
#include "frame/mainframe.h"
#include "frame/modelblocks.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "settings/layerdialogs.h"
#include "state/inversionsettings.h"

namespace {

InversionSettings& s = invset;

// ---- 1. shared steps ------------------------------------------------------------------------------

constexpr const char* kNotForBoreholes = "Hello, this option is not relevant\nfor cross-borehole data.";

void message(plat::Window w, const char* text, unsigned icon) {
  plat::messagebox(w, text, "Message", plat::kMbOk | icon);
}

bool hasdata() { return mainframe.dataok != 0 && mainframe.datacount != 0; }

// A Jacobian saved for other layer depths cannot serve the next inversion,
// which then computes its first one anew. A file that is not there, or
// cannot be removed, is passed over.
void dropsavedjacobian() { plat::deletefile(mainframe.workfiles.jacfile.c_str()); }

// The offer of the incomplete Gauss-Newton method for the layout now in force.
void offerincompletesolver(plat::Window w) {
  s.incomplete_solve = askincgn(survey.mdata, modelgeom.nblocks, s.incomplete_solve, memlimit, s.cgflag, w);
}

// ---- 2. the layer thicknesses (502, 409) ------------------------------------------------------------

void layerthickness(plat::Window w) {
  if (dataset.boreflag != 0) {
    message(w, kNotForBoreholes, plat::kMbIconWarning);
    return;
  }
  const int incrmbefore = s.incrm;
  if (opensettingsdialog(w, kLthDiaBox) == 1) dataset.senscomputed = 0;
  // The 10 % and 25 % series follow the support files.
  dataset.usesupport = s.incrm == 0 || s.incrm == 1 ? 1 : 0;
  if (hasdata()) {
    dataset.drawmode = 1;
    modelsetup(w);
    if (s.incrm != incrmbefore || s.incrm == 2) dropsavedjacobian();
  }
  offerincompletesolver(w);
}

// ---- 3. the layer depths (505) ----------------------------------------------------------------------

// One check of the edited depths failed: the beep and the box, with the
// layer number and, where the text has them, the depths in metres.
void depthrefused(plat::Window w, const std::string& text) {
  msgbeep();
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconInformation);
}

std::string formatted(const char* format, int layer, double a = 0, double b = 0) {
  char text[512];
  std::snprintf(text, sizeof text, format, layer, a, b);
  return text;
}

// The entry below the last layer when that layer moves down to or past it:
// the new depth plus the layer's thickness, at least one unit spacing.
void extendbelow(std::vector<float>& z, int last) {
  const size_t k = static_cast<size_t>(last);
  z[k + 1] = z[k] + std::max(z[k] - z[k - 1], 1.0f);
}

// Checks the edited depths z (unit spacings, entries 0 .. layers + 1) layer
// by layer in metres. A depth must lie below the layer above and above the
// layer below, at least a tenth of a unit spacing from each; the last
// layer may move down, the entry below it following. Two layers out of
// order or too close together are reported on the one the user changed
// (against present, the depths in force): a layer kept as it was leaves
// its comparison with an edited layer below to that layer. False, after
// the box of the first failure, when a depth is refused.
bool depthsaccepted(plat::Window w, std::vector<float>& z, const std::vector<float>& present, int layers,
                    float unitspac) {
  const float gap = 0.1f * unitspac;
  const auto edited = [&](size_t k) { return z[k] != present[k]; };
  for (int i = 1; i <= layers; ++i) {
    const size_t k = static_cast<size_t>(i);
    const float d = z[k] * unitspac;
    const float above = z[k - 1] * unitspac;
    const bool last = i == layers;
    // The edited layer below compares itself with this one, as its layer above.
    const bool leavebelow = !last && !edited(k) && edited(k + 1);
    if (!(d > above)) {
      depthrefused(w, formatted("The depth you have entered for layer %d is\nis less than the depth to the layer "
                                "above it!\n",
                                i));
      return false;
    }
    // A depth beyond the float range would be taken for the model's bottom.
    if (!std::isfinite(d) || (!last && !leavebelow && !(d < z[k + 1] * unitspac))) {
      depthrefused(w, formatted("The depth you have entered for layer %d is\nis more than the depth to the layer "
                                "below it!\n",
                                i));
      return false;
    }
    if (last && !(d < z[k + 1] * unitspac)) extendbelow(z, i);
    if (d - above < gap) {
      depthrefused(w, formatted("The depth you have entered for layer %d is\n too shallow. The depth for this layer "
                                "is %.1f\nwhile the depth to the layer above is %.1f.\n",
                                i, d, above) +
                          "This depth is too close to the base of\nthe overlying layer. Try changing the depth\nthe "
                          "overlying layer instead.");
      return false;
    }
    const float below = z[k + 1] * unitspac;
    if (!leavebelow && below - d < gap) {
      if (last) {
        extendbelow(z, i);
        continue;
      }
      depthrefused(w, formatted("The depth you have entered for layer %d is\n too deep! The depth for this layer "
                                "is %.1f\nwhile the depth to the layer below is %.1f.\n",
                                i, d, below) +
                          "This depth is too close to the top of the\nunderlying layer.Try changing the depth\nof "
                          "the next layer instead.");
      return false;
    }
  }
  return true;
}

// The depth dialog and its checks on the laid-out model. The layer and
// block counts stay as laid out; only the depths change.
void editdepths(plat::Window w) {
  dataset.drawmode = 0;
  if (modelgeom.nblocks < 1) modelsetup(w);
  // Without a layout there are no layers to edit; the layout routines have
  // said why.
  const int layers = modelgeom.nlayers;
  const size_t entries = static_cast<size_t>(layers) + 2;
  if (modelgeom.nblocks < 1 || layers < 1 || modelgeom.zd.size() < entries || modelgeom.zdnew.size() < entries)
    return;
  // The dialog copies the layers' depths; the entry below the last layer,
  // which the checks compare that layer with, is the layout's next depth.
  modelgeom.zdnew[static_cast<size_t>(layers) + 1] = modelgeom.zd[static_cast<size_t>(layers) + 1];
  registersettingstemplates();
  if (plat::dialogbox(kDlyDiaBox, w, &DlyDiaProc) != 1) return;
  if (!depthsaccepted(w, modelgeom.zdnew, modelgeom.zd, layers, survey.unitspac)) return;
  std::copy_n(modelgeom.zdnew.begin(), layers + 1, modelgeom.zd.begin());
  s.incrm = 2;
  dataset.usesupport = 0;
  showblocklayout(w);
  dropsavedjacobian();
  dataset.senscomputed = 0;
}

void layerdepths(plat::Window w) {
  if (dataset.boreflag != 0) {
    message(w, kNotForBoreholes, plat::kMbIconWarning);
    return;
  }
  if (hasdata())
    editdepths(w);
  else
    message(w, "You must first read in a data file!", plat::kMbIconInformation);
  offerincompletesolver(w);
}

// ---- 4. the block options (512, 513, 514) --------------------------------------------------------------

// Many more blocks than datum points want the smoothing of the model.
void advisesmoothing(plat::Window w) {
  if (s.allowmore != 1 || s.filtertype != 0) return;
  message(w,
          "If the number of model blocks greatly\nexceed the number of datum points,\nyou might need to enable the "
          "option to\n'Include smoothing of model resistivity'.",
          plat::kMbIconWarning);
}

// The layout is forgotten after OK or Cancel, together with the
// sensitivities stored for it, and shown anew.
void blocklimit(plat::Window w) {
  if (mainframe.datacount < 1) {
    message(w, "You must first read in a data file.", plat::kMbIconWarning);
    return;
  }
  // After OK the dialog's own row gives the advice.
  if (opensettingsdialog(w, "MUNDiaBox") != 1) advisesmoothing(w);
  forgetblocklayout();
  if (dataset.boreflag == 0) showmodelblocks(w);
}

// A changed reduceside alone is used by the next inversion; blocks of equal
// widths (or no longer) need a new layout.
void sideblocks(plat::Window w) {
  const int samewidthbefore = s.samewidth;
  if (opensettingsdialog(w, "ReduceSideDiaBox") == 1) dataset.senscomputed = 0;
  if (s.samewidth == samewidthbefore) return;
  forgetblocklayout();
  showmodelblocks(w);
}

// The surface model is laid out again with the new width; a borehole data
// set is laid out by its own routine at every inversion.
void blockwidth(plat::Window w) {
  if (opensettingsdialog(w, "WidthDiaBox") == 1) dataset.senscomputed = 0;
  if (mainframe.datacount > 0 && dataset.boreflag == 0) modelsetup(w);
}

}  // namespace

// ---- 5. the installer -----------------------------------------------------------------------------------

void installdiscretisationcommands() {
  setcommandhandler(502, &layerthickness);
  setcommandhandler(409, &layerthickness);
  setcommandhandler(505, &layerdepths);
  setcommandhandler(512, &blocklimit);
  setcommandhandler(513, &sideblocks);
  setcommandhandler(514, &blockwidth);
}
