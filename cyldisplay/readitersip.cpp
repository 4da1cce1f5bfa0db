// The iteration shown of a cylinder-model or spectral-IP file.
#include "cyldisplay/readitersip.h"

#include "cyldisplay/cylredraw.h"
#include "data/numeric.h"

int readitersip(CylWindowState& w, plat::Window hwnd, int misfitkind, int iteration) {
  w.iterreq = static_cast<float>(iteration);
  const int it = cylreaditerkind(w, hwnd, false, misfitkind, &w.rmsshown, &w.rmsshown2);
  const CylDisplayState& r = w.res;
  // The chargeability and Cole-Cole stores keep the first series only.
  if (r.ntime > 1) return it;
  for (int b = 1; b <= r.nblocks; ++b) {
    const size_t at = static_cast<size_t>(cmidx(b, it, r.maxdata)), to = static_cast<size_t>(b - 1);
    // The file holds the chargeabilities in mV/V; the sections take V/V.
    w.modelipval[to] = r.modelip[at] / 1000.0f;
    if (r.sipform > 0) {
      w.tauval[to] = r.ccmodel1[at];
      w.cval[to] = r.ccmodel2[at];
    }
  }
  w.rmsipshown = r.iprms[static_cast<size_t>(it - 1)];
  return it;
}
