// Creation of the main window: the program-wide settings, capacities and arrays of the run.
//
// Sections: 1 the program-wide arrays, 3 the creation (the work files of
// section 2 are data/workfolder.cpp).
#include <cstdio>

#include "data/capacities.h"
#include "data/filedialogs.h"
#include "data/membudget.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/reader.h"
#include "data/resultcodes.h"
#include "data/survey.h"
#include "data/tracelog.h"
#include "data/workfolder.h"
#include "draw/draw.h"
#include "draw/plotblocks.h"
#include "forward/layerdepths.h"
#include "forward/modelgeometry.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "platform/platform.h"
#include "sip/cylmodel.h"
#include "state/inversionsettings.h"

// ---- 1. the program-wide arrays ------------------------------------------------------

namespace {

// Drops whatever a previous main window left, so that the new one starts
// from empty arrays and shut-down frees only what exists.
void clearprogramarrays() {
  freesurvey(survey);
  survey = SurveyData{};
  modelgeom = ModelGeometry{};
  topostate = TopographyState{};
}

// Sizes the program-wide arrays for the capacities. The system gives memory
// only as it is touched, so the holding the budget counts as the program's
// own (memused) is first asked of the work-buffer allocator in one piece: a
// machine that cannot give it is told so now, not in the middle of a
// command. 0 when done; 1 when anything cannot be had (nothing is kept).
int allocprogramarrays() {
  {
    plat::WorkBuffer<unsigned char> holding(static_cast<size_t>(memused > 0 ? memused : 0));
    if (!holding.ok()) return 1;
  }
  if (allocsurvey(survey, capacities) != kOk) return 1;
  if (allocmodelgeometry(modelgeom, capacities.nlayersmax, capacities.maxelec, capacities.maxblocks) != kOk) {
    freesurvey(survey);
    return 1;
  }
  return 0;
}

}  // namespace

// ---- 3. the creation ---------------------------------------------------------------------

int createmainframe(plat::Window w) {
  MainFrame& mf = mainframe;
  mf.mainwnd = w;
  clearprogramarrays();
  mf.workfiles = WorkFilePaths{};

  mf.screenwidth = plat::screenwidth();
  mf.screenheight = plat::screenheight();

  // Only the modern system family is ever reported, so no warning about an
  // old system can arise.
  const plat::OsVersion os = plat::osversion();
  mf.osclass = os.family;
  char version[64];
  std::snprintf(version, sizeof version, "Linux Version %u.%u", os.major, os.minor);
  mf.winversion = version;

  initofn(w);

  // The file dialogs start in the folder the user started the program from;
  // the support files are the data folder's, where the generator writes them.
  if (mf.startdir.empty()) mf.startdir = plat::currentfolder();
  mf.inputdir = mf.startdir;
  mf.outputdir = mf.startdir;
  mf.supportdir = plat::datafolder();

  // Memory budget, buffer folder and capacities.
  mf.bufferdir = plat::bufferfolder();
  mf.bufferfree = static_cast<int64_t>(diskfreebytes());
  setcapacities(static_cast<uint64_t>(mf.bufferfree), mf.supportdir);

  // Defaults of the settings and of the display; tcal keeps its value.
  setinvdefaults(invset);
  setdisplaydefaults(dispset);
  dispset.filltype = 2;
  installblockplot();
  setmodelcylhook = setmodelcylgeom;
  traceflag = 0;
  settracefile();
  mf.modeactive = 0;
  nextflag = 0;
  mf.datafile.clear();
  mf.resultfile.clear();
  mf.recentfile.clear();

  if (allocprogramarrays() != 0) {
    plat::messagebox(w,
                     "Insufficient memory to run this program.\n\nPlease close down other active\n"
                     "programs before using this program.\n",
                     "Error Message", plat::kMbOk | plat::kMbIconWarning);
    plat::sendmessage(w, plat::kMsgClose, 0, 0);
    return 1;
  }

  setworkfilepaths(mf.bufferdir, mf.workfiles);
  sorteddatapath = mf.workfiles.datasav;

  // Default layer depths: 0, 0.5, 1.0, then each interval 1.1 times the last.
  setdepths(0, 0, modelgeom.zd.data(), modelgeom.nlayersmax);

  mf.lastcmd = -1;
  return 0;
}
