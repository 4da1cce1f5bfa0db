// The steps shared by the display window's exports.
#include "display/windowexport.h"

#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "display/sectionrecords.h"
#include "draw/draw.h"
#include "platform/dialogs.h"

// Checks the window before an export and prepares the tables the writers read. The window
// overloads pass their members on to forms that take plain values, so other windows can share the
// checks. An export first tests for results, then extracts an iteration into the model arrays, and
// only then lays these out per display cell, because the layout reads what the extraction stored.
void warnundisplayedtopography(const DisplayWindowState& w, plat::Window hwnd) {
  warnundisplayedtopography(w.topomethod > 0, w.topodisp, w.topodisp2, hwnd);
}

void warnundisplayedtopography(bool hastopography, int topodrawn, int topodrawn2, plat::Window hwnd) {
  // Either flag at 1 is enough to stay silent. The function returns nothing, so the caller carries
  // on after the message.
  if (!hastopography || topodrawn == 1 || topodrawn2 == 1) return;
  plat::messagebox(hwnd,
                   "If you wish to save the model values\nwith the topography, first display the model\nsection with "
                   "topography by using the\n'Include topography in model display' option",
                   "Message", plat::kMbOk | plat::kMbIconWarning);
}

bool haveresults(const DisplayWindowState& w, plat::Window hwnd, bool beep) {
  return haveresults(w.mdata, w.geom.nlayers, hwnd, beep);
}

bool haveresults(int mdata, int nlayers, plat::Window hwnd, bool beep) {
  // Both counts must be positive: data without layers, or layers without data, still bring up the
  // message.
  if (mdata > 0 && nlayers > 0) return true;
  if (beep) msgbeep();
  plat::messagebox(hwnd,
                   "Hello! In order to save the inversion\n results, you must first read a file with\nthe inversion "
                   "results.",
                   "Message", plat::kMbOk | plat::kMbIconWarning);
  return false;
}

void refreshxgrid(DisplayWindowState& w) {
  const ModelGeometry& g = w.geom;
  // xgrid has a stride of maxelec while the geometry has its own, hence the two different cmidx
  // calls. The loop also stops at ld so that a long layer cannot run into the next one's entries.
  const int ld = w.maxelec;
  for (int l = 1; l <= g.nlayers; ++l)
    for (int b = 2; b <= g.nblay[static_cast<size_t>(l - 1)] && b <= ld; ++b)
      w.xgrid[static_cast<size_t>(cmidx(b, l, ld))] =
          w.xfirst + w.unitspac * static_cast<float>(g.xblock[static_cast<size_t>(cmidx(b, l, g.stride))]);
}

int extractiteration(DisplayWindowState& w, plat::Window hwnd, int iteration) {
  // With 0 passed in, the number actually used is known only from this result, so the IP call
  // below takes w.iteration and both value sets belong to one iteration.
  w.iteration = readresistivity(w, hwnd, iteration);
  if (w.iptype <= 0) return w.iteration;
  // A scratch table: passing w.misfit instead would replace the resistivity differences just
  // extracted.
  std::vector<float> ipmisfit(w.misfit.size());
  readipvalues(w, hwnd, w.iteration, &w.rmsipshown, &w.rmsipfirst, ipmisfit.data());
  return w.iteration;
}

void layoutcellvalues(int earray, const ModelGeometry& g, int nelec, const float* res, const float* ip, float* cells,
                      const char* firsttrace) {
  // Also the offset of the IP half: 25 electrodes and 6 layers give 144 cells, so cells must hold
  // 288 values and IP starts at cells[144]. Without electrodes the count is negative and the
  // second layout is skipped.
  const int ncells = (nelec - 1) * g.nlayers;
  tracelog(firsttrace, traceflag);
  resblocks(earray, cells, res, g, nelec);
  tracelog("resblocks 2\n", traceflag);
  if (ncells >= 0) resblocks(earray, cells + ncells, ip, g, nelec);
}

void layoutcellvalues(DisplayWindowState& w, const char* firsttrace) {
  layoutcellvalues(w.earray, w.geom, w.nelec, w.modelres.data(), w.modelip.data(), w.resblk.data(), firsttrace);
}

void boreholecentres(DisplayWindowState& w) {
  for (int i = 0; i < w.geom.nblocks; ++i) {
    float sx = 0, sz = 0;
    for (int j = 0; j < 4; ++j) {
      // Corners lie four to a block, so block 2 (from 0) uses entries 8 to 11. Corner x values 1,
      // 1, 2 and 2 give a centre of 1.5.
      sx += w.xcorn4[static_cast<size_t>(4 * i + j)];
      sz += w.zcorn4[static_cast<size_t>(4 * i + j)];
    }
    const size_t b = static_cast<size_t>(i);
    w.xblock[b] = w.xblocktopo[b] = 0.25f * sx;
    w.zblock[b] = w.zblocktopo[b] = 0.25f * sz;
  }
}
