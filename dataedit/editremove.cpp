// The datum points marked in the Edit Data Window taken out of the data set in memory, level by level.
#include <algorithm>
#include <vector>

#include "dataedit/editwindow.h"

int removedata(SurveyData& s, EditWindowState& st, int* datachanged, plat::Window w) {
  const int n0 = st.edndata0;
  std::vector<int> kept;
  for (int i = 0; i < n0; ++i)
    if (st.edremoved[static_cast<size_t>(i)] == 0) kept.push_back(i);
  if (static_cast<int>(kept.size()) == n0) return s.mdata;
  *datachanged = 1;
  if (plat::messagebox(w, "Some datum points have been removed.\nDo you want to retain the changes you have made?",
                       "Remove datum points choice", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) {
    *datachanged = 0;
    return s.mdata;
  }

  // Every column of a datum moves with it, the electrode count of a general
  // array too; the second half of the geometric factors follows the new count.
  const size_t n = kept.size();
  const bool general = s.earray == kGeneralArray;
  for (size_t j = 0; j < n; ++j) {
    const size_t i = static_cast<size_t>(kept[j]);
    s.firstelec[j] = st.firstelec[i];
    s.spacunits[j] = st.spacunits[i];
    s.nfac[j] = st.nfac[i];
    s.ares[j] = st.ares[i];
    s.ipdata[j] = st.ipdata[i];
    s.valflag[j] = st.valflag[i];
    s.nelec[j] = st.nelec[i];
    s.psdepth[j] = st.psdepth[i];
    s.xmid[j] = st.xmid[i];
    s.gfactor[j] = st.gfactor[i];
    s.gfactor[n + j] = st.gfactor[static_cast<size_t>(n0) + i];
    for (size_t e = 0; e < 4; ++e) s.elecidx[4 * j + e] = st.elecidx[4 * i + e];
    if (general) {
      s.xc1[j] = st.xc1[i];
      s.zc1[j] = st.zc1[i];
      s.xc2[j] = st.xc2[i];
      s.zc2[j] = st.zc2[i];
      s.xp1[j] = st.xp1[i];
      s.zp1[j] = st.zp1[i];
      s.xp2[j] = st.xp2[i];
      s.zp2[j] = st.zp2[i];
    }
  }

  // Levels that keep at least one datum, in their order.
  const int nlev = s.nlevels;
  std::vector<int> counts(static_cast<size_t>(nlev), 0);
  for (int l = 0; l < nlev; ++l) counts[static_cast<size_t>(l)] = s.levcount[static_cast<size_t>(l)];
  int levels = 0;
  for (int l = 0, start = 0; l < nlev; ++l) {
    int left = 0;
    for (int q = 0; q < counts[static_cast<size_t>(l)]; ++q) left += st.edremoved[static_cast<size_t>(start + q)] == 0;
    start += counts[static_cast<size_t>(l)];
    if (left > 0) s.levcount[static_cast<size_t>(levels++)] = left;
  }
  for (int l = levels; l < nlev; ++l) s.levcount[static_cast<size_t>(l)] = 0;
  s.nlevels = levels;
  s.nvalid[0] = 0;
  for (size_t j = 0; j < n; ++j) s.nvalid[0] += s.valflag[j] ? 1 : 0;
  std::fill(st.edremoved.begin(), st.edremoved.end(), 0);
  plat::messagebox(w, "Data set has been updated.", "Message", plat::kMbOk | plat::kMbIconInformation);
  return static_cast<int>(n);
}
