// Command 203 of the Display Sections Window: the model of a chosen iteration saved in the LUND format.
#include "data/progress.h"
#include "display/lundout.h"
#include "display/sectionrecords.h"
#include "display/windowexport.h"
#include "platform/dialogs.h"

// Fills a LundModel from the window's results and hands it to the LUND writer, after turning away
// borehole data and an empty window. The geometry goes over as bare pointers into the window's
// vectors, so the model is usable only while those are neither resized nor released.
LundModel lundgeometry(const ModelGeometry& g, int earray, const float* xelec, int nelec) {
  LundModel m;
  m.earray = earray;
  m.blkpos = g.xblock.data();
  m.blkposf = g.xblockf.data();
  m.xelec = xelec;
  m.ld = g.stride;
  m.nlayers = g.nlayers;
  m.nblay = g.nblay.data();
  m.zlayer = g.zd.data();
  m.nelec = nelec;
  return m;
}

void notforborehole(plat::Window owner) {
  plat::messagebox(owner, "Hello, this option is not relevant\nfor cross-borehole data.", "Message",
                   plat::kMbOk | plat::kMbIconWarning);
}

int lundcommand(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdLundOutput;
  clearpaint(hwnd);
  if (w.xborehole) {
    notforborehole(hwnd);
    return 0;
  }
  if (!haveresults(w, hwnd)) return 0;
  w.iterreq = 0;
  w.iteration = readresistivity(w, hwnd, 0);
  LundModel m = lundgeometry(w.geom, w.earray, w.xelec.data(), w.nelec);
  // Taken after the call that loads the iteration, so the pointer and the offset belong to the
  // model just chosen.
  m.model = w.modelres.data() + modelshown(w);
  m.unitspac = w.unitspac;
  m.rms = w.rmsshown;
  m.xfirst = w.xfirst;
  lundout(hwnd, w.workdir, w.resultsname, m);
  return 0;
}
