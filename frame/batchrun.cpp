// The batch routine: the batch file read whole, then for every job its settings, the data file read in batch mode, the layer series, the topography, the layout and the driver, with the progress written on the main window.
#include "frame/batchrun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "borehole/elecnobor.h"
#include "data/capacities.h"
#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/reader.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "forward/layerdepths.h"
#include "forward/topoprep.h"
#include "frame/batchfile.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "frame/sctransform.h"
#include "invert/drivers.h"
#include "platform/platform.h"
#include "settings/dialogs.h"

BatchState batchstate;

DriverChoice batchdriver(const SurveyData& s) {
  return s.iptype != 0 && s.ntime < 2 ? DriverChoice::kalvrn8 : DriverChoice::kalvrn7;
}

namespace {

void trace(const std::string& line) {
  if (traceflag == 1) tracelog(line.c_str(), 1);
}

// Text lines on the main window, from y = 8 down, in black: the reader
// leaves the window's text colour at the red of its batch messages.
struct Lines {
  plat::Window w;
  int y = 8;
  void restart() { y = 8; }
  void put(const std::string& text) {
    plat::settextcolor(mainframe.maindc, plat::rgb(0, 0, 0));
    plat::textout(mainframe.maindc, 8, y, text.c_str());
    y += mainframe.lineheight > 0 ? mainframe.lineheight : 16;
  }
};

// The self-closing message dialog with its three lines.
void notice(plat::Window w, const std::string& a, const std::string& b, const std::string& c) {
  msgline1 = a;
  msgline2 = b;
  msgline3 = c;
  showmessagedialog(w);
}

// Lines are drawn when the user looks at the main window, or always in a
// command-line run; otherwise the message dialog tells.
bool drawn(plat::Window w) { return plat::getforegroundwindow() == w || mainframe.batchline == 1; }

// The layer series of a job: a user-defined series that cannot serve falls
// back to the 10 % series, or to the 25 % series for a long spread.
void layerseries(const SurveyData& s, InversionSettings& set) {
  dataset.usesupport = 1;
  if (set.incrm == 2) {
    if (set.firstlayer < 0.25f || set.layerfactor < 1.0f) {
      set.incrm = 0;
      const bool levelled = s.earray == kDipoleDipole || s.earray == kPoleDipole || s.earray == kWennerSchlumberger;
      bool longspread = false;
      if (levelled) {
        longspread = s.nlevels > 12;
      } else if (s.mdata >= 1 && s.spacunits[0] != 0) {
        longspread = s.spacunits[static_cast<size_t>(s.mdata - 1)] / s.spacunits[0] >= 12;
      }
      if (longspread) set.incrm = 1;
    } else {
      std::vector<float>& zd = modelgeom.zd;
      const size_t top = std::min(zd.size(), static_cast<size_t>(capacities.nlayersmax) + 1);
      if (top >= 2) {
        zd[0] = 0;
        zd[1] = set.firstlayer;
        for (size_t i = 2; i < top; ++i) zd[i] = zd[i - 1] + set.layerfactor * (zd[i - 1] - zd[i - 2]);
      }
    }
  }
  if (set.incrm != 2) {
    if (!modelgeom.zd.empty()) setdepths(set.incrm, s.earray, modelgeom.zd.data(), capacities.nlayersmax);
    dataset.pdfile = supportfilename(s.earray, set.incrm);
  }
}

// The Schwarz-Christoffel transformation of a job (tcal 1 and 5).
void transformation(const SurveyData& s, InversionSettings& set, plat::Window w) {
  TopographyState& topo = topostate;
  const bool foreground = plat::getforegroundwindow() == w;
  if (foreground) {
    // The topography before and after its trend, the trend removed from the kept copies.
    topo.xtopow = topo.xtopo0;
    topo.ztopow = topo.ztopo0;
    dataset.elecxw = topo.xelec0;
    dataset.eleczw = topo.zelec0;
    removetrend(set, topo, dataset.elecxw, dataset.eleczw);
    clearpaint(w);
    plottrend(s.title, topo.ntopo0, topo.xtopo0.data(), topo.ztopo0.data(), topo.ntopo0, topo.xtopow.data(),
              topo.ztopow.data(), s.unitspac, set.toptrend, w, mainframe.maindc);
    plat::setcursor(plat::Cursor::wait);
  }
  scforinversion(set, topo, dataset.elecxw, dataset.eleczw, dataset.scmap, w, foreground);
}

// The electrode numbers (1-based, surface electrodes first, 0 none) that
// the positions of every datum's C1, C2, P1 and P2 name, at 4i .. 4i+3, as
// the borehole driver's check looks them up.
std::vector<int> boreelectrodenumbers(const SurveyData& s) {
  const std::vector<float> zeros(static_cast<size_t>(std::max(s.nsurfelec, 0)), 0.0f);
  const size_t m = static_cast<size_t>(std::max(s.mdata, 0));
  std::vector<int> named(4 * m, 0);
  auto find = [&](const std::vector<float>& x, const std::vector<float>& z, size_t i) {
    if (i >= x.size() || i >= z.size()) return 0;
    return elecnobor4(x[i], z[i], s.nsurfelec, s.nbore, s.nbelec.data(), s.xsurf.data(), zeros.data(),
                      s.xbore.data(), s.zbore.data());
  };
  for (size_t i = 0; i < m; ++i) {
    named[4 * i] = find(s.xc1, s.zc1, i);
    named[4 * i + 1] = find(s.xc2, s.zc2, i);
    named[4 * i + 2] = find(s.xp1, s.zp1, i);
    named[4 * i + 3] = find(s.xp2, s.zp2, i);
  }
  return named;
}

// Every datum electrode that named a borehole electrode takes that
// electrode's (moved) horizontal position.
void moveboreelectrodes(SurveyData& s, const std::vector<int>& named) {
  std::vector<float>* xs[4] = {&s.xc1, &s.xc2, &s.xp1, &s.xp2};
  for (size_t i = 0; 4 * i < named.size(); ++i)
    for (size_t k = 0; k < 4; ++k) {
      const int bore = named[4 * i + k] - s.nsurfelec - 1;  // index in xbore
      if (bore >= 0 && static_cast<size_t>(bore) < s.xbore.size() && i < xs[k]->size())
        (*xs[k])[i] = s.xbore[static_cast<size_t>(bore)];
    }
}

// The topography of a borehole job: the surface electrodes converted into
// the working topography arrays, their mean elevation as the trend level.
// With positions along the ground (tflag 2) every borehole then stands, all
// its electrodes, at the horizontal position of the surface electrode at its
// top: the last one whose position lies within 0.00001 of the borehole's
// first electrode. The data's electrodes in a borehole move with it, so that
// every datum still names the electrodes it named before the move (on steep
// ground the move exceeds the 0.1 by which a datum finds its borehole).
void boreholetopography(SurveyData& s, TopographyState& topo) {
  if (s.tflag < 1) return;
  const int n = s.nsurfelec;
  topo.xtopow.assign(static_cast<size_t>(n), 0.0f);
  topo.ztopow.assign(static_cast<size_t>(n), 0.0f);
  int zeroout = 0;
  topo.trendlevel = settopodist(s.tflag, n, s.xsurf.data(), s.zsurf.data(), topo.xtopow.data(), topo.ztopow.data(),
                                zeroout, 0, nullptr, nullptr);
  topo.trendslope = static_cast<float>(zeroout);
  if (s.tflag != 2) return;
  const std::vector<int> named = boreelectrodenumbers(s);
  size_t first = 0;  // the borehole's first electrode in xbore
  for (int b = 0; b < s.nbore; ++b) {
    const size_t count = static_cast<size_t>(s.nbelec[static_cast<size_t>(b)]);
    int top = -1;
    for (int i = 0; i < n; ++i)
      if (std::fabs(s.xsurf[static_cast<size_t>(i)] - s.xbore[first]) <= 0.00001f) top = i;
    if (top >= 0)
      for (size_t k = 0; k < count; ++k) s.xbore[first + k] = topo.xtopow[static_cast<size_t>(top)];
    first += count;
  }
  moveboreelectrodes(s, named);
}

// Runs the driver of a job; true when the inversion failed: its set-up was
// not complete, it ended by an error (a results file it could not write
// among them), which it reported itself, or it wrote no iteration, and so
// handed no results file back.
bool jobdriverfailed(DriverChoice choice, plat::Window w) {
  int failed = 0;
  const int result = calldriver(choice, w, [&failed](InversionRun& run) { run.runfailed = &failed; });
  // deconbor4 tells a set-up that failed through runfailed alone.
  return failed != 0 || (result == kSetupIncomplete && choice != DriverChoice::deconbor4) ||
         mainframe.resultfile.empty();
}

// The borehole job: the options of cross-borehole data, the topography, the
// layout with its datum-count check and the borehole driver. True when the
// job failed: its layout or its inversion.
bool boreholejob(plat::Window w) {
  boreholesettings(invset, dataset);
  boreholetopography(survey, topostate);
  return boreholelayout(w) != 0 || jobdriverfailed(DriverChoice::deconbor4, w);
}

// The notice of a data file that gave no data set: the reader took the file
// and found no datum point in it, or refused it, or could not read it at
// all (nothing by the name, or no file that can be read).
const char* unreadnotice(int accepted, const std::string& datafile, bool namesok) {
  if (accepted == 1) return "Error in the data format for the file";
  if (!namesok) return "The following file could not be located!";
  switch (fileaccess(datafile)) {
    case FileAccess::readable:
      return "Error in the data format for the file";
    case FileAccess::unreadable:
      return "The following is not a file that can be read!";
    case FileAccess::missing:
      break;
  }
  return "The following file could not be located!";
}

// The one message of a batch file that its check refused: on the main
// window after the file's name, or in the message dialog.
void refusal(const BatchCheck& c, Lines& out, plat::Window w) {
  const std::string& path = batchstate.batchpath;
  const std::string why = batchfault(c);
  msgbeep();
  if (drawn(w)) {
    out.put(strf("Batch file is %s", path.c_str()));
    out.put(batchnotfile(c) ? path + " is not a batch file: " + why : why);
    delayms(3000);
  } else if (batchnotfile(c)) {
    notice(w, "Batch File Error Message!", path + " is not a batch file:", why);
  } else {
    notice(w, "Batch File Error Message!", why, path);
  }
}

// A line of the run's end: on the main window below the lines before it,
// or in the message dialog.
void tell(const std::string& line, Lines& out, plat::Window w) {
  if (drawn(w))
    out.put(line);
  else
    notice(w, kProgramTitle, "Batch file option.", line);
}

enum class JobEnd { next, stop };

// One job from the cursor of f; jobstart moves to the next job. True when
// the job failed: it wrote no complete results file. Its cause is told
// before the job ends (a data file that cannot be read or laid out, a
// cylinder data set, a driver's error), and the next job follows.
// Every job starts from the items of the batch file: the settings in force
// when the run started with the items of every job so far on top (an item
// stays in force until a later job sets it again, so a job without optional
// blocks keeps the block values of the job before it). What the read, the
// layout and the inversion of an earlier job adjusted to its data never
// reaches a later job: items holds the settings as the items left them.
bool runjob(BatchFile& f, int& jobstart, InversionSettings& items, Lines& out, plat::Window w) {
  MainFrame& mf = mainframe;
  SurveyData& s = survey;
  InversionSettings& set = invset;
  f.cursor = jobstart;
  clearpaint(w);
  out.restart();
  BatchJob job;
  set = items;
  readbatchjob(f, set, job);
  items = set;
  // The names as the batch file means them: beside it, wherever the program
  // was started and whatever folder was used last.
  mf.datafile = besidebatch(job.datafile, batchstate.folder);
  mf.resultfile = besidebatch(job.resultfile, batchstate.folder);
  set.contouropt = 2;
  plat::setfocus(w);

  if (drawn(w)) {
    for (const std::string& line : batchecho(job, set, mf.ibatch)) out.put(line);
    plat::setfocus(w);
    wait5s();
    clearpaint(w);
  } else {
    notice(w, kProgramTitle, strf("Batch file job %d", mf.ibatch + 1), "Job will start in a few seconds...");
  }

  jobstart = f.cursor;
  trace(strf("bth 1 ibatch %d", mf.ibatch));
  out.restart();
  // Results written over their own data would destroy them: refused before
  // the data file is even read.
  if (job.namesok() && samefile(mf.datafile, mf.resultfile)) {
    msgbeep();
    notice(w, "Batch File Error Message!", kSameFileBatchText, mf.resultfile);
    return true;
  }
  int accepted = 0;
  if (job.namesok()) {
    ReadContext ctx;
    ctx.owner = w;
    ctx.dc = mf.maindc;
    ctx.batch = dataset.batchjobs;
    ctx.ypos = out.y;
    ctx.lineheight = mf.lineheight > 0 ? mf.lineheight : 16;
    ctx.inputdir = mf.inputdir;
    accepted = readsurveyfile(mf.datafile, ctx);
  }
  if (accepted == 1) {
    dataset.boreflag = boreholedata(s) ? 1 : 0;
    if (s.halfspac == 1 && set.meshtype == 0) set.nodesper = 2;
    if (s.tflag == 0) set.tcal = 0;
    dataset.eqdipole = s.unitspac > 0 ? s.dipolelen / s.unitspac : 0;
    trace("bth 2\n");
  } else {
    s.mdata = 0;
  }
  if (accepted != 1 || s.mdata < 1 || dataset.boreflag == 1) {
    msgbeep();
    if (accepted == 1 && dataset.boreflag == 1) return boreholejob(w);
    notice(w, "Batch File Error Message!", unreadnotice(accepted, mf.datafile, job.namesok()), mf.datafile);
    return true;
  }
  // The routine has no road for a cylinder model: its layout and inversion
  // are those of the inversion command.
  if (s.cylflag != 0) {
    msgbeep();
    notice(w, "Batch File Error Message!", kCylinderBatchText, mf.datafile);
    return true;
  }

  // A surface data set.
  delayms(2200);
  trace("bth 3");
  // The kept copies always belong to this data set, whatever the job's
  // topography options: water over topography is modelled from them even
  // without topography modelling.
  if (s.ntopo >= 1) dataset.ntopo = topographysetup(s, set, topostate);
  trace("bth 4");
  layerseries(s, set);
  if (s.tflag != 0 && s.wkflag != 0) {
    set.tcal = 3;
    set.usefem = 1;
  }
  dataset.scelecx.resize(static_cast<size_t>(std::max(s.iss, 0)));
  for (int i = 0; i < s.iss; ++i) dataset.scelecx[static_cast<size_t>(i)] = static_cast<float>(i);
  topostate.trendx0 = topostate.trendz0 = topostate.trendangle = 0;
  mf.datacount = s.mdata;
  trace("bth 5");

  if (set.topomodel == 1 && s.ntopo > 0) {
    if (set.tcal == 1 || set.tcal == 5) {
      transformation(s, set, w);
    } else if (set.tcal != 2 && set.tcal != 4) {
      set.tcal = 2;
    }
  }
  trace("bth 6");

  dataset.drawmode = 0;
  modelsetup(w);
  trace("bth 7\n");
  if (dataset.layoutstatus != 0) {
    mf.recentfile = mf.datafile;
    return true;
  }
  if (set.jactype == 0 && s.earray == kEquatorialDipole) {
    set.jaciter = 20;
    set.jactype = 2;
  }
  if (plat::getforegroundwindow() == w) clearpaint(w);
  if (s.tflag != 0 && s.wkflag != 0) set.tcal = 3;
  trace("bth 7.1\n");
  if (set.tcal == 2 || set.tcal == 3 || set.tcal == 4) {
    topostate.xtopow = topostate.xtopo0;
    topostate.ztopow = topostate.ztopo0;
    dataset.elecxw = topostate.xelec0;
    dataset.eleczw = topostate.zelec0;
    set.usefem = 1;
  }
  trace("bth 7.2\n");
  if (set.tcal == 2 || set.tcal == 4) removetrend(set, topostate, dataset.elecxw, dataset.eleczw);
  trace("bth 7.3\n");
  const std::string caption = std::string(kProgramTitle) + " - " + mf.datafile;
  plat::setwindowtext(w, caption.c_str());
  trace("bth 8\n");
  const bool failed = jobdriverfailed(batchdriver(s), w);
  mf.recentfile = mf.datafile;
  return failed;
}

// The end of a job: its notice (completed, or its inversion ended by an
// error), then the chance to stop. Returns stop when the run is to end now.
JobEnd jobend(int jobs, bool failed, Lines& out, plat::Window w) {
  MainFrame& mf = mainframe;
  delayms(200);
  clearpaint(w);
  trace("bth 9\n");
  out.restart();
  const bool more = mf.ibatch + 1 < jobs;
  out.put(strf(failed ? "Batch file job %d ended by an error." : "Batch file job %d completed.", mf.ibatch + 1));
  if (more) {
    out.put("To stop the batch file routine, press Q.");
    out.put("Otherwise next data set will be processed");
  } else {
    out.put("The program will now exit from this routine.");
    out.put("Wait a few seconds ....");
  }
  trace(strf("bth 10 batchline %d ibatch %d\n", mf.batchline, mf.ibatch));
  trace("bth 10.02\n");
  delayms(1000);
  trace("bth 10.03\n");
  trace("bth 10.1\n");
  const bool stop = pumpmsg() != 0;
  // A close of the program waits for the routine: no further job starts.
  if (closedeferred()) return JobEnd::stop;
  if (stop && more) {
    trace("bth 10.11\n");
    if (mf.batchline == 1) {
      out.put("Quitting from command line batch routine");
      return JobEnd::stop;
    }
    const int answer = plat::messagebox(w,
                                        "Do you wish to quit from the batch file inversion routine?\n"
                                        "Please click YES to quit, or NO to continue.",
                                        "Quit batch routine?", plat::kMbYesNo | plat::kMbIconWarning);
    if (answer == plat::kIdYes) return JobEnd::stop;
  }
  quitflag = 0;
  trace(strf("bth 11 ibatch %d\n", mf.ibatch));
  return JobEnd::next;
}

}  // namespace

void batchroutine(plat::Window w) {
  MainFrame& mf = mainframe;
  BatchState& b = batchstate;
  if (!mf.inputdir.empty()) plat::setcurrentfolder(mf.inputdir.c_str());
  Lines out{w};
  BatchFile f;
  bool run = true;  // false: straight to the end (step 23) without the closing pause

  std::string path;
  std::string batchfile;  // path, absolute
  bool chosen = true;
  if (mf.batchline == 1) {
    path = mf.cmdlinepath.empty() ? mf.cmdline : mf.cmdlinepath;
    b.batchactive = 1;
  } else {
    path = "*.bth";
    std::string title = "Enter batch file name";
    chosen = openfiledlg(w, path, title, 9) != 0;
    b.batchactive = chosen ? 1 : 0;
  }
  if (chosen) {
    trace("bth 0.0\n");
    b.batchpath = path;
    // Opened from the current folder: a relative name is relative to it.
    const bool absolute = !path.empty() && path.front() == '/';
    batchfile = absolute ? path : joinpath(plat::currentfolder(), path);
    b.folder = splitpath(batchfile).folder;
    int64_t size = 0;
    const int read = readwholefile(path.c_str(), f.buf, f.end, size);
    if (read == 1) {
      // A file that cannot be opened ends the routine without a word.
      chosen = false;
    } else {
      trace("bth 0.1\n");
      out.put(strf("Processing batch file %s.", b.batchpath.c_str()));
      if (read != 0) {
        msgbeep();
        if (drawn(w))
          plat::textout(mf.maindc, 8, 8, "Insufficient memory!  ");
        else
          notice(w, kProgramTitle, "Batch file option.", "Error - Insufficient memory.");
        run = false;
      }
    }
  }
  b.failedjobs = 0;
  b.notrun = 0;
  // A file that was chosen but not read (gone, no file, no memory) runs no job.
  b.refused = chosen && run ? 0 : b.batchactive;
  if (chosen && run) {
    BatchCheck check = checkbatchfile(f, [&](const BatchJob& j) { return shiftedbyemptytitle(j, b.folder); });
    if (check.fault == BatchFault::none) checkresultnames(check, b.folder, batchfile);
    // The jobs beyond the limit are named before the first job and again at
    // the end, so that neither an early look nor the last one misses them.
    const int jobs = std::min(check.count, kMaxBatchJobs);
    const std::string limit = strf("one batch file holds at most %d jobs.", kMaxBatchJobs);
    const std::string beyond =
        check.count > kMaxBatchJobs ? notrunline(kMaxBatchJobs + 1, check.count, limit.c_str()) : std::string();
    // The next lines start again at the top: the processing line goes first,
    // or its longer tail would stand after the batch file's name.
    if (drawn(w)) clearpaint(w);
    out.restart();
    if (check.fault != BatchFault::none) {
      b.refused = 1;
      dataset.batchjobs = 0;
      refusal(check, out, w);
    } else {
      dataset.batchjobs = jobs;
      if (drawn(w)) {
        out.put(strf("Batch file is %s", b.batchpath.c_str()));
        out.put(strf("The program will now invert %d data files.", jobs));
        if (!beyond.empty()) out.put(beyond);
        out.put("Press Q now if you wish to stop this batch routine.");
        delayms(3000);
      } else {
        notice(w, kProgramTitle, "Batch file option.", strf("Number of files to invert is %d.", jobs));
        if (!beyond.empty()) notice(w, kProgramTitle, "Batch file option.", beyond);
      }
      int first = jobs + 1;  // the first job that did not run (1-based)
      if (pumpmsg() != 0) {
        run = false;
        first = 1;
      } else {
        int jobstart = f.cursor;
        InversionSettings items = invset;
        for (mf.ibatch = 0; mf.ibatch < jobs; ++mf.ibatch) {
          const bool failed = runjob(f, jobstart, items, out, w);
          if (failed) ++b.failedjobs;
          if (jobend(jobs, failed, out, w) == JobEnd::stop) {
            run = false;
            first = mf.ibatch + 2;
            break;
          }
        }
      }
      // A run the user stopped says what it left undone.
      if (first <= jobs) {
        b.notrun = jobs - first + 1;
        tell(notrunline(first, jobs), out, w);
      }
      if (!beyond.empty()) {
        b.notrun += check.count - jobs;
        tell(beyond, out, w);
      }
      // The lines stay a moment: a stopped run has no closing pause.
      if (!run && b.notrun > 0) delayms(2000);
    }
  }
  if (mf.batchline == 1) b.exitstatus = b.failedjobs > 0 || b.notrun > 0 || b.refused != 0 ? 1 : 0;
  if (run) {
    plat::setcursor(plat::Cursor::arrow);
    b.batchactive = 0;
    delayms(2000);
  }
  quitflag = 0;
  plat::setwindowtext(w, kProgramTitle);
  clearpaint(w);
  if (mf.batchline == 1) plat::sendmessage(w, plat::kMsgClose, 0, 0);
}

int batchexitstatus() { return batchstate.exitstatus; }

std::string notrunline(int first, int last, const char* why) {
  std::string line = first == last ? strf("Batch file job %d was not run", first)
                                   : strf("Batch file jobs %d to %d were not run", first, last);
  return why ? line + ": " + why : line + ".";
}

std::string besidebatch(const std::string& name, const std::string& folder) {
  if (name.empty() || name.front() == '/') return name;
  return joinpath(folder, name);
}

namespace {

// A name resolved once for samefile: the path with the links of its folders
// followed (and its own, when something stands under it), and whether a
// file stands under it.
struct Resolved {
  std::filesystem::path name, path;
  bool resolved = false, there = false;
};

Resolved resolve(const std::string& name) {
  namespace fs = std::filesystem;
  Resolved r;
  // No file has an empty name or one with a zero byte (its path would end there).
  if (name.empty() || name.find('\0') != std::string::npos) return r;
  r.name = fs::path(name);
  std::error_code e1, e2;
  r.path = fs::weakly_canonical(r.name, e1);
  r.resolved = !e1;
  r.there = fs::exists(r.name, e2) && !e2;
  return r;
}

bool samefile(const Resolved& a, const Resolved& b) {
  if (a.resolved && b.resolved && a.path == b.path) return true;
  // Both there: the same device and inode, whatever the names.
  std::error_code e;
  return a.there && b.there && std::filesystem::equivalent(a.name, b.name, e) && !e;
}

}  // namespace

bool samefile(const std::string& data, const std::string& results) { return samefile(resolve(data), resolve(results)); }

void checkresultnames(BatchCheck& c, const std::string& folder, const std::string& batchfile) {
  const size_t n = c.jobs.size();
  std::vector<Resolved> data, results;
  for (const BatchJob& j : c.jobs) {
    data.push_back(resolve(besidebatch(j.datafile, folder)));
    results.push_back(resolve(besidebatch(j.resultfile, folder)));
  }
  const Resolved batch = resolve(batchfile);
  // job 0-based; other 1-based, 0 for the batch file.
  auto refuse = [&c](BatchFault fault, size_t job, size_t other) {
    c.fault = fault;
    c.job = static_cast<int>(job) + 1;
    c.other = static_cast<int>(other);
    c.line = c.jobs[job].resultline;
  };
  for (size_t i = 0; i < n; ++i) {
    if (samefile(results[i], batch)) return refuse(BatchFault::overbatch, i, 0);
    // Its own data file is the job's own refusal when it runs.
    for (size_t j = 0; j < n; ++j)
      if (j != i && samefile(results[i], data[j])) return refuse(BatchFault::overdata, i, j + 1);
    for (size_t j = 0; j < i; ++j)
      if (samefile(results[i], results[j])) return refuse(BatchFault::overresults, i, j + 1);
  }
}

bool holdsresults(const std::string& path) {
  std::vector<unsigned char> buf;
  int end = 0;
  int64_t size = 0;
  if (readwholefile(path.c_str(), buf, end, size) != kOk) return false;
  static constexpr char kHeading[] = "\nINVERSION RESULTS";
  const auto from = buf.begin(), to = buf.begin() + end;
  return std::search(from, to, kHeading, kHeading + sizeof kHeading - 1) != to;
}

bool shiftedbyemptytitle(const BatchJob& job, const std::string& folder) {
  const Resolved title = resolve(besidebatch(job.title, folder));
  std::error_code e;
  if (!title.there || !std::filesystem::is_regular_file(title.name, e) || e) return false;
  const std::string data = besidebatch(job.datafile, folder);
  if (samefile(title, resolve(data))) return false;
  // What the data file line names: a results name, not yet written or
  // written by the run before, or the data file of a job that has a title.
  switch (fileaccess(data)) {
    case FileAccess::missing:
      return true;
    case FileAccess::readable:
      return holdsresults(data);
    case FileAccess::unreadable:
      return false;
  }
  return false;
}

FileAccess fileaccess(const std::string& path) {
  if (plat::readablefile(path.c_str())) return FileAccess::readable;
  return plat::pathexists(path.c_str()) ? FileAccess::unreadable : FileAccess::missing;
}

// Command 508 runs the batch routine, or the stand-in a test put in its place.
void batchcommandentry(plat::Window w) { (batchcommand ? batchcommand : &batchroutine)(w); }

void installbatchcommands() { setcommandhandler(kCmdBatch, &batchcommandentry); }
