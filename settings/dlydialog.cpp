// DlyDiaProc: the depth of each layer typed in metres, and a factor that scales them all.
#include <algorithm>
#include <vector>

#include "data/survey.h"
#include "data/textscan.h"
#include "forward/modelgeometry.h"
#include "settings/dialogtable.h"
#include "settings/layerdialogs.h"
#include "state/inversionsettings.h"

namespace {

// The state of the open dialog (it does not nest).
struct DlyState {
  int firstpaint = 0;      // -1 until the first paint has filled the dialog
  float savedscale = 0;    // depthscale when the dialog opened
  int current = 0;         // 0-based layer whose box Enter and Esc move from
  int count = 0;           // layers Enter and Esc cycle through
};
DlyState st;

// Entries that both depth tables have.
int tableentries() { return static_cast<int>(std::min(modelgeom.zd.size(), modelgeom.zdnew.size())); }

// Layers of the model that have a box and an entry in both tables.
int layersshown() { return std::max(0, std::min({modelgeom.nlayers, kDlyLayers, tableentries() - 1})); }

// The layer (1..40) of a "New Depth" box, 0 for any other control.
int layerofbox(int id) {
  for (int k = 1; k <= kDlyLayers; ++k)
    if (dlyeditid(k) == id) return k;
  return 0;
}

void focuslayer(plat::Window dlg, int index) {
  st.current = index;
  const int id = dlyeditid(index + 1);
  plat::setfocus(plat::getdlgitem(dlg, id));
  plat::selectdlgitemtext(dlg, id);
}

void firstpaint(plat::Window dlg) {
  const int n = layersshown();
  for (int k = 1; k <= kDlyLayers; ++k) {
    const std::string text =
        k > n ? std::string("None") : strf("%.1f", static_cast<double>(modelgeom.zd[k] * survey.unitspac));
    plat::setdlgitemtext(dlg, kDlyPresentFirst + k - 1, text.c_str());
  }
  plat::setdlgitemtext(dlg, kDlyDepthScale, strf("%.1f", static_cast<double>(invset.depthscale)).c_str());
  st.count = n;
  focuslayer(dlg, 0);
}

// The depths typed replace the work entries of their layers; then the
// scaling factor, when one is given, multiplies every work depth once.
void accept(plat::Window dlg) {
  const int n = layersshown();
  std::vector<float>& work = modelgeom.zdnew;
  char text[81];
  for (int k = 1; k <= n; ++k) {
    const int id = dlyeditid(k);
    plat::getdlgitemtext(dlg, id, text, sizeof text);
    if (text[0]) FieldRef(&work[k]).set(readeditvalue(dlg, id, EditKind::real) / survey.unitspac);
  }
  plat::getdlgitemtext(dlg, kDlyDepthScale, text, sizeof text);
  if (!text[0]) return;
  const double typed = readeditvalue(dlg, kDlyDepthScale, EditKind::real);
  FieldRef(&invset.depthscale).set(typed);
  FieldRef(&invset.depthfactor).set(typed);
  if (invset.depthscale < 0.7f || invset.depthscale > 2.0f) invset.depthscale = st.savedscale;
  for (int k = 1; k <= n; ++k) work[k] *= invset.depthscale;
  invset.depthscale = 1.0f;
}

}  // namespace

intptr_t DlyDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  switch (msg) {
    case plat::kMsgInitDialog: {
      const int n = layersshown();
      for (int k = 0; k <= n && k < tableentries(); ++k) modelgeom.zdnew[k] = modelgeom.zd[k];
      st = DlyState{};
      st.savedscale = invset.depthscale;
      st.firstpaint = -1;
      return 1;
    }
    case plat::kMsgPaint:
      if (st.firstpaint == -1) {
        st.firstpaint = 0;
        firstpaint(dlg);
      }
      return 0;
    case plat::kMsgCommand:
      break;
    default:
      return 0;
  }
  const int id = static_cast<int>(plat::loword(wp));
  // Whatever a layer's box reports makes that layer the current one.
  if (const int k = layerofbox(id)) {
    st.current = k - 1;
    return 1;
  }
  if (plat::hiword(wp) != plat::kNotifyClicked) return 0;
  const int count = std::max(st.count, 1);
  switch (id) {
    case plat::kIdOk:  // Enter: the next layer, from the last back to the first
      focuslayer(dlg, st.current + 1 < count ? st.current + 1 : 0);
      return 1;
    case plat::kIdCancel:  // Esc: the previous layer, from the first to the last
      focuslayer(dlg, st.current > 0 ? st.current - 1 : count - 1);
      return 1;
    case kDlyOk:
      accept(dlg);
      dlgresult = 1;
      plat::enddialog(dlg, 1);
      return 1;
    case kDlyCancel:
      dlgresult = 2;
      plat::enddialog(dlg, 0);
      return 1;
    default:
      return 0;
  }
}
