// After the first Jacobian: the sensitivity-only run, the Jacobian copies of
// a time-lapse set, the report of a failed right-hand side, and the first
// normal equations by storage level (without the missing readings of a
// time-lapse set's first data set).
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/iterstep.h"
#include "invert/normeqjob.h"
#include "invert/startmodel.h"
#include "lsq/blocksens.h"
#include "lsq/messages.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

void sensitivityonly(DriverRun& run) {
  const InversionRun& c = run.call;
  showstatus("Saving sensitivity information");
  float avg = 0;
  // The average is handed over whatever the result, but both done flags are set only on a result
  // of 0.
  const int rc = calblocksens(0.0f, run.a.filterval.data(), run.a.filterrow.data(), run.a.filtercol.data(),
                              run.set.normsens, 0, run.rmslog, &avg, c.jacfile.c_str(), c.blocksens, run.mdata,
                              run.nblocks);
  if (c.avgsens) *c.avgsens = avg;
  if (rc == 0) {
    run.sensdone = 1;
    if (c.senscomputed) *c.senscomputed = 1;
  }
}

void copyseriesjacobians(DriverRun& run) {
  // Copies are made only for a set of several times with timeconstr 0. With ntimes 4 the loop
  // writes those of data sets 1, 2 and 3; data set 0 keeps the run's own JacobianFile.
  if (run.ntimes <= 1 || run.set.timeconstr != 0) return;
  for (int k = 1; k < run.ntimes; ++k)
    plat::copyfile(run.call.jacfile.c_str(), seriesfiles(run, k)[0].c_str());
}

// Both branches only differ in how the user is told; either way the run goes on the error road and
// 1 comes back. A batch run avoids the message box, which would wait for an answer: it shows a
// status line for 3 seconds if the main window is in front, else the message dialog.
int rhsfailed(DriverRun& run) {
  const InversionRun& c = run.call;
  msgbeep();
  if (c.batchjobs != 0) {
    if (plat::getforegroundwindow() == c.hwnd) {
      showstatus("There has been an error in saving some information on the hard-disk.");
      delayms(3000);
    } else {
      messpdelay = kMessageDelayMs;
      msgline1 = kProgramTitle;
      msgline2 = "Error in saving information to disk";
      msgline3 = "Wait for a few seconds ...";
      showmessagedialog(c.hwnd);
    }
  } else {
    char text[kLsqMessageSize];
    msgsaveerr(text, sizeof text);
    plat::messagebox(c.hwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  run.road = kRoadError;
  return 1;
}

// Fills in what does not depend on the iteration. The job points into the run, and its counting
// callback holds the run by reference, so it must not outlive the run. The Jacobian and the normal
// equations go in as the buffers themselves, not as their data. Weights, presence and texts are
// left to the caller.
NormEqJob normeqjob(DriverRun& run) {
  NormEqJob j;
  j.lsqmethod = run.lsqmethod;
  j.jacinmemory = run.jacinmemory;
  j.mdata = run.mdata;
  j.nblocks = run.nblocks;
  j.incomplete_solve = run.set.incomplete_solve;
  j.jacfile = run.call.jacfile.c_str();
  j.hessfile = run.call.hessfile.c_str();
  j.jacobian = &run.a.jacobian;
  j.normeq = &run.a.normeq;
  j.counted = [&run](int64_t bytes) { countcommitted(run, bytes); };
  j.owner = run.call.hwnd;
  return j;
}

int firstnormeq(DriverRun& run) {
  const bool ip = run.kind == DriverKind::ip;
  NormEqJob j = normeqjob(run);
  j.weights = run.a.robustweight.size() > 0 ? run.a.robustweight.data() : nullptr;
  // Weighting needs both a positive robust setting and existing weights. firstrobust gives meanabs
  // for deconsip and dataconstr otherwise, the same choice firstrhs makes, so both sides of the
  // equations follow one rule.
  j.weighted = firstrobust(run) > 0 && j.weights ? 1 : 0;
  std::vector<float> present = steppresence(run);
  // The job only borrows this pointer; the vector has to live until formfirstnormeq has returned.
  if (!present.empty()) j.present = present.data();
  j.texts.start = "Calculating normal equations.";
  j.texts.streamed = ip ? "Normal equations being calculated." : "Calculating normal equations..";
  j.texts.disk = ip ? "Computing normal equations." : "Calculating normal equations...";
  j.texts.lower = ip ? "Normal equations being computed." : "Calculating normal equations.....";
  j.quietdisk4 = ip;
  // kOk and kStopped pass through with the road untouched here. A stop request and a lack of
  // memory go to their own handlers, whose result is returned; any other code ends the run on the
  // error road.
  switch (const int rc = formfirstnormeq(j)) {
    case kOk:
    case kStopped:
      return rc;
    case kNormEqStopAsked:
      return userstop(run);
    case kNormEqNoMemory:
      return arraysmissing(run);
    default:
      run.road = kRoadError;
      return 1;
  }
}
