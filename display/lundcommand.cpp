// Command 203 of the Display Sections Window: the model of a chosen iteration saved in the LUND format.
#include "data/progress.h"
#include "display/lundout.h"
#include "display/sectionrecords.h"
#include "platform/dialogs.h"

int lundcommand(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdLundOutput;
  clearpaint(hwnd);
  if (w.xborehole) {
    plat::messagebox(hwnd, "Hello, this option is not relevant\nfor cross-borehole data.", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    return 0;
  }
  const ModelGeometry& g = w.geom;
  if (w.mdata <= 0 || g.nlayers <= 0) {
    msgbeep();
    plat::messagebox(hwnd,
                     "Hello! In order to save the inversion\n results, you must first read a file with\nthe "
                     "inversion results.",
                     "Message", plat::kMbOk | plat::kMbIconWarning);
    return 0;
  }
  w.iterreq = 0;
  w.iteration = readresistivity(w, hwnd, 0);
  LundModel m;
  m.earray = w.earray;
  m.blkpos = g.xblock.data();
  m.blkposf = g.xblockf.data();
  m.xelec = w.xelec.data();
  m.ld = g.stride;
  m.nlayers = g.nlayers;
  m.nblay = g.nblay.data();
  m.zlayer = g.zd.data();
  m.model = w.modelres.data() + modelshown(w);
  m.unitspac = w.unitspac;
  m.rms = w.rmsshown;
  m.xfirst = w.xfirst;
  m.nelec = w.nelec;
  lundout(hwnd, w.workdir, w.resultsname, m);
  return 0;
}
