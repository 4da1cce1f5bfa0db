// Destruction of the main window: kalvorin.ini, the work files and the release of everything.
#include "data/progress.h"
#include "data/reader.h"
#include "data/survey.h"
#include "data/workfolder.h"
#include "draw/draw.h"
#include "forward/modelgeometry.h"
#include "frame/batchrun.h"
#include "frame/mainframe.h"
#include "platform/platform.h"

void destroymainframe(plat::Window w) {
  MainFrame& mf = mainframe;
  msgbeep();

  // A run that ended before its first paint has not read the settings file:
  // it leaves the file alone, so that the values stored there survive. A
  // file that cannot be written is not reported.
  if (mf.iniread) writeprogramsettings(mf);

  deleteworkfiles(mf.bufferdir, mf.workfiles);

  destroyprogresswindows();
  // The fonts, palette, pens and brushes of the first paint.
  deleteframetools(plat::getdc(w), dispset);
  freesurvey(survey);
  modelgeom = ModelGeometry{};
  topostate = TopographyState{};
  sorteddatapath.clear();
  mf.mainwnd = nullptr;
  mf.maindc = nullptr;

  plat::postquitmessage(batchexitstatus());
}
