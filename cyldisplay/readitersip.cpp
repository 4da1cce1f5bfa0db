// The iteration shown of a cylinder-model or spectral-IP file.
#include "cyldisplay/readitersip.h"

#include <algorithm>

#include "cyldisplay/cylredraw.h"
#include "data/numeric.h"
#include "data/textscan.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"

namespace {

// ChooseIterTimeBox for a file of several series. It proposes the iteration
// count of the file, that of the first series; a later series chosen is
// held to its own count when the iteration is extracted. The series chosen
// becomes the series shown. Returns the iteration chosen (at least 1) and
// sets *cancelled when the dialog was given up.
int chooseiterationandseries(CylWindowState& w, plat::Window hwnd, int* cancelled) {
  const CylDisplayState& r = w.res;
  msgline2 = strf("Your data set has %d iterations.", r.nitfile);
  msgline3 = strf("%d", r.nitfile);
  msgline1 = strf("There are %d time series.", r.ntime);
  dlgvalue = r.nitfile;
  dlgvalue2 = r.ntime;
  *cancelled = settingsdialogbox("ChooseIterTimeBox", hwnd) == 0 ? 1 : 0;
  lastiter = dlgvalue;
  lastseries = dlgvalue2 - 1;
  w.tsindex = std::clamp(dlgvalue2 - 1, 0, r.ntime - 1);
  return std::max(dlgvalue, 1);
}

}  // namespace

int readitersip(CylWindowState& w, plat::Window hwnd, int misfitkind, int iteration) {
  const CylDisplayState& r = w.res;
  int cancelled = 0;
  if (r.ntime > 1 && iteration == 0) iteration = chooseiterationandseries(w, hwnd, &cancelled);
  w.iterreq = static_cast<float>(iteration);
  const int it = cylreaditerkind(w, hwnd, false, misfitkind, &w.rmsshown, &w.rmsshown2);
  if (cancelled) w.itercancel = 1;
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
