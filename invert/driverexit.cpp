// The common exit of the surface inversion drivers: work files, results
// handed back, arrays freed, the completion notice and the progress state.
#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultstext.h"
#include "data/textscan.h"
#include "invert/driverrun.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

namespace {

constexpr int kSipNoticeMs = 4400;  // deconsip's completion dialog stays this long

// Seconds from the start of the inversion to the end of its last iteration,
// or to the stop when one ended the run.
double totaltime(const DriverRun& run) {
  return run.earlierseconds +
         runseconds(run.a.itertime.data(), static_cast<int>(run.a.itertime.size()), run.iter, run.stopseconds);
}

// The three lines of the message dialog: the title, what became of the run, the wait.
void dialoglines(RunEnd end) {
  msgline1 = kProgramTitle;
  msgline2 = end == RunEnd::completed ? "Inversion of data set completed."
             : end == RunEnd::stopped ? "Inversion of data set terminated by user!"
                                      : "Inversion of data set ended by an error.";
  msgline3 = "Wait for a few seconds ...";
}

// deconsip's notice: the status line in front, else the message dialog
// open a little longer than usual. A run that ended on its error road (a
// failed solve or modelling, or a trailer that could not be written) says
// that it ended by an error, a run the user stopped that it was stopped.
// True when the status line ends a run started from the menus, which
// keeps the windows showing it.
bool sipnotice(const DriverRun& run) {
  const RunEnd end = runend(run.road, run.trailerlost != 0);
  if (plat::getforegroundwindow() == run.call.hwnd) {
    showstatus(end == RunEnd::completed ? "Inversion Completed"
               : end == RunEnd::stopped ? "Inversion terminated by user!"
                                        : "Inversion ended by an error.");
    return run.call.batchjobs == 0;
  }
  messpdelay = kSipNoticeMs;
  dialoglines(end);
  showmessagedialog(run.call.hwnd);
  messpdelay = kMessageDelayMs;
  return false;
}

}  // namespace

RunEnd runend(DriverRoad road, bool writefailed) {
  if (writefailed || road == kRoadCheck) return RunEnd::failed;
  if (road == kRoadStop || quitflag != 0) return RunEnd::stopped;
  return road == kRoadError ? RunEnd::failed : RunEnd::completed;
}

bool completionnotice(plat::Window hwnd, int batchjobs, RunEnd end, double seconds) {
  if (mainframe.batchline == 1) plat::setfocus(hwnd);
  if (batchjobs == 0 || mainframe.batchline == 1) {
    const char* format = end == RunEnd::completed ? "Inversion Completed. Time taken was %.1f s."
                         : end == RunEnd::stopped ? "Inversion terminated by user! Time taken was %.1f s."
                                                  : "Inversion ended by an error. Time taken was %.1f s.";
    showstatus(strf(format, seconds).c_str());
    delayms(3000);
    return batchjobs == 0;
  }
  messpdelay = kMessageDelayMs;
  dialoglines(end);
  showmessagedialog(hwnd);
  return false;
}

int driverexit(DriverRun& run) {
  const InversionRun& c = run.call;
  const bool resistivity = run.kind == DriverKind::resistivity;
  if (run.kind == DriverKind::sip) setforgood(run, &InversionSettings::dataconstr, run.dataconstrentry);
  if (resistivity) {
    dropworkfile(run.jacsave);
  } else if (run.kind == DriverKind::ip && c.data->iptype != 0) {
    dropworkfile(run.ipjacfile);
    dropworkfile(run.iphessfile);
  }
  if (c.finalrms) *c.finalrms = run.rmslog;
  // Without a whole iteration block the file holds no results: the main
  // frame must not take it as the most recent results file, and a batch job
  // that wrote it has not completed. iter is no measure of it: an iteration
  // counts as started before its block is written.
  *c.resultfile = run.blockswritten == 0 ? std::string() : run.resultpath;
  dropunfinishedresults(run.resultpath);  // an older file of the name stays as it was
  if (resistivity) {
    dropworkfile(c.jacnewfile);
    for (int k = 1; k < run.ntimes; ++k)
      for (const std::string& p : seriesfiles(run, k)) dropworkfile(p);
  }
  const double seconds = totaltime(run);
  if (!resistivity) dropworkfile(c.jacnewfile);

  // Every array of the run; the memory counted for them is free again.
  run.a = DriverArrays{};
  freefwdmesh(run.mesh);
  if (resistivity) memused -= run.committed;
  run.committed = 0;

  if (c.runfailed) *c.runfailed = roadfailed(run.road, run.trailerlost != 0) ? 1 : 0;
  plat::setcursor(plat::Cursor::arrow);
  // The end line of a run from the menus stays in view with the Status,
  // Quit and Next windows, whichever driver and stage ran last; every other
  // end hides them.
  bool keep = false;
  if (run.kind == DriverKind::sip) {
    // A results dialog cancelled (or given up after "Try again") leaves no
    // name and no road: nothing ran, and nothing is reported.
    if (!run.resultpath.empty() || run.road != kRoadEnd || run.stopseconds >= 0) keep = sipnotice(run);
  } else if ((run.iter > 0 || run.stopseconds >= 0) && (!resistivity || c.sensonly == 0)) {
    keep = completionnotice(c.hwnd, c.batchjobs, runend(run.road, run.trailerlost != 0), seconds);
  }
  c.data->wkflag = run.wkflag;
  if (keep)
    keepprogresswindows();
  else
    hideprogresswindows();
  nextflag = 0;
  quitflag = 0;
  invrunning = 0;
  return run.result;
}
