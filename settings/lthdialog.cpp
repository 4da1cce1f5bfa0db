// The row of LthDiaBox: how the layer thickness grows with depth, and the depth table of a user-defined model.
#include <vector>

#include "data/textscan.h"
#include "forward/modelgeometry.h"
#include "settings/dialogtable.h"
#include "settings/layerdialogs.h"
#include "state/inversionsettings.h"

namespace {

InversionSettings& s = invset;

// The dialog starts from the depth table: the first layer's thickness is
// the table's, and a growth factor outside 1..1.3 is taken from the second
// and third layers. Cancel comes back to the same values.
void syncwithtable(plat::Window) {
  const std::vector<float>& zd = modelgeom.zd;
  if (zd.size() < 4) return;
  s.firstlayer = zd[1];
  if (s.layerfactor < 1.0f || s.layerfactor > 1.3f) {
    const float second = zd[2] - zd[1];
    if (second > 0) s.layerfactor = (zd[3] - zd[2]) / second;
  }
}

void showlayers(plat::Window dlg) {
  plat::setdlgitemtext(dlg, kLthFirstLayer, strf("%.3f", static_cast<double>(s.firstlayer)).c_str());
  plat::setdlgitemtext(dlg, kLthFactor, strf("%.3f", static_cast<double>(s.layerfactor)).c_str());
  plat::setfocus(plat::getdlgitem(dlg, kLthFirstLayer));
  plat::selectdlgitemtext(dlg, kLthFirstLayer);
}

void readclamped(plat::Window dlg, int id, float* field, const Clamp& c) {
  double v = 0;
  if (clampvalue(c, FieldRef(field), readeditvalue(dlg, id, EditKind::real), &v)) FieldRef(field).set(v);
}

// A user-defined model takes the two numbers and gets a new depth table:
// each layer layerfactor times thicker than the one above.
void acceptlayers(plat::Window dlg) {
  if (s.incrm != 2) return;
  readclamped(dlg, kLthFirstLayer, &s.firstlayer, range(0.25, 1.5));
  readclamped(dlg, kLthFactor, &s.layerfactor, range(1, 1.5));
  std::vector<float>& zd = modelgeom.zd;
  const size_t last = std::min(zd.size(), static_cast<size_t>(modelgeom.nlayersmax) + 1);
  if (last < 2) return;
  zd[0] = 0.0f;
  zd[1] = s.firstlayer;
  for (size_t k = 2; k < last; ++k) zd[k] = zd[k - 1] + s.layerfactor * (zd[k - 1] - zd[k - 2]);
}

}  // namespace

std::vector<SettingsDialog> layerdepthrows() {
  return {
      {.templatename = kLthDiaBox,
       .radios = {{&s.incrm,
                   {{kLthTenPercent, 0}, {kLthQuarter, 1}, {kLthUserDefined, 2}},
                   nullptr,
                   [](int v) {
                     if (v == 0) s.layerfactor = 1.1f;
                     if (v == 1) s.layerfactor = 1.25f;
                   }},
                  {&s.allowmore, {{kLthAllowNo, 0}, {kLthAllowYes, 1}}}},
       .edits = {{kLthDepthRange, &s.depthfactor, "%.3f", EditKind::real, range(1, 5)}},
       .alsosaved = {&s.firstlayer, &s.layerfactor},
       .opened = syncwithtable,
       .painted = showlayers,
       .accepted = acceptlayers,
       .cancelled = syncwithtable},
  };
}
