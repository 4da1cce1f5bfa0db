// The read-data command (201, and 712 for instrument files in the program's own format): reads the chosen survey data file and prepares the data set for the later commands.
#include <cstdio>
#include <string>

#include "data/filedialogs.h"
#include "data/membudget.h"
#include "data/paths.h"
#include "data/reader.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "forward/setmodel.h"
#include "frame/askincgn.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "invert/drivers.h"
#include "platform/platform.h"
#include "state/inversionsettings.h"

namespace {

// The Jacobian and Hessian work files of an earlier data set must not be
// re-used for the new one; a file that cannot be removed is passed over.
void forgetworkfiles() {
  plat::deletefile(mainframe.workfiles.jacfile.c_str());
  plat::deletefile(mainframe.workfiles.hessfile.c_str());
}

void forgetdataset(plat::Window w) {
  mainframe.dataok = 0;
  mainframe.datacount = 0;
  plat::setwindowtext(w, kProgramTitle);
}

void tracelayout(const char* when) {
  if (traceflag != 1) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s Setmodel incrm %d\n", when, invset.incrm);
  tracelog(line, 1);
}

// The layout of a surface data set that is not a cylinder data set. Data
// with reverse pole-dipole points are laid out by the inversion command.
void layout(SurveyData& s, plat::Window w) {
  tracelayout("Before");
  if (s.earray == kGeneralArray && s.earray2 == 0) {
    dataset.layoutstatus = setmodelgen(modelgeom, invset, s.iss, s.psdmax);
  } else {
    dataset.drawmode = 0;
    if (s.nreverse == 0) dataset.layoutstatus = layoutsurvey(s, modeldataset(s), w);
  }
  tracelayout("After");
}

// Steps of an accepted data set, after the reader.
void prepare(SurveyData& s, plat::Window w) {
  invset.doiparams = 0;
  if (invset.invvariable != 0) invset.dataconstr = 1;
  invset.depthfactor = 1.0f;
  invset.depthscale = 1.0f;
  forgetworkfiles();

  levelspacings(s, dataset.spacemax, dataset.spacemin);
  mainframe.splicekept = 0;
  adjustfordata(s, invset, dataset, modelgeom);
  mainframe.datacount = s.mdata;
  if (s.mdata <= 0) return;

  const std::string note = checkvaluerange(s, mainframe.datacount, invset, dataset);
  if (!note.empty()) plat::messagebox(w, note.c_str(), "Message", plat::kMbOk | plat::kMbIconInformation);

  if (s.cylflag == 1) {
    invset.firstlayer = 0.5f;
    invset.layerfactor = 1.025f;
    if (setmodelcylhook) modelgeom.nlayers = setmodelcylhook(s, invset.firstlayer, invset.layerfactor);
  } else if (boreholedata(s)) {
    // Borehole data sets are laid out by the borehole commands.
    boreholesettings(invset, dataset);
    invset.toptrend = 0;
  } else {
    dataset.scelecx.resize(static_cast<size_t>(s.iss));
    for (int i = 0; i < s.iss; ++i) dataset.scelecx[static_cast<size_t>(i)] = static_cast<float>(i);
    topostate.trendx0 = topostate.trendz0 = topostate.trendangle = 0;
    dataset.tflagread = s.tflag;
    if (s.ntopo >= 1 && mainframe.datacount > 0) dataset.ntopo = readtopography(s, invset, topostate);
    layout(s, w);
  }

  if (s.farflag >= 1) {
    invset.reduceside = 1;
    invset.filtertype = 1;
  }
}

void readdata(plat::Window w) {
  MainFrame& mf = mainframe;
  SurveyData& s = survey;
  const std::string before = plat::currentfolder();
  if (!mf.inputdir.empty()) plat::setcurrentfolder(mf.inputdir.c_str());
  std::string file = mf.fileext;
  std::string title = "Input 2D resistivity data file";
  if (!openfiledlg(w, file, title, 0)) {
    forgetdataset(w);
  } else {
    mf.datafile = file;
    invset.invvariable = 0;
    plat::setcursor(plat::Cursor::wait);
    dataset.batchjobs = 0;
    invset.tcal = 0;
    forgetworkfiles();

    ReadContext ctx;
    ctx.owner = w;
    ctx.dc = mf.maindc;
    ctx.ypos = 12;
    ctx.lineheight = mf.lineheight > 0 ? mf.lineheight : 16;
    ctx.inputdir = mf.inputdir;
    mf.dataok = readsurveyfile(mf.datafile, ctx);
    plat::setcursor(plat::Cursor::arrow);
    if (mf.dataok != 1) {
      plat::messagebox(w, "There was an error in reading this file!", "Error Message",
                       plat::kMbOk | plat::kMbIconWarning);
      forgetdataset(w);
    } else {
      prepare(s, w);
      // A data set with repeated datum points is not offered to the displays.
      mf.recentfile = s.repstate != 0 ? std::string() : mf.datafile;
      const PathParts parts = splitpath(mf.datafile);
      mf.inputdir = parts.drive + parts.folder;
      mf.fileext = "*" + parts.ext;
      const std::string caption = std::string(kProgramTitle) + " - " + mf.datafile;
      plat::setwindowtext(w, caption.c_str());
    }
    invset.incomplete_solve = askincgn(s.mdata, modelgeom.nblocks, invset.incomplete_solve, memlimit, invset.cgflag, w);
  }
  plat::setcurrentfolder(before.c_str());
  plat::invalidaterect(w, nullptr, true);
  plat::updatewindow(w);
}

}  // namespace

void readdatacommand(plat::Window w) { readdata(w); }

void installreadcommands() {
  setcommandhandler(201, &readdatacommand);
  setcommandhandler(712, &readdatacommand);
}
