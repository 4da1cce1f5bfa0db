// The sequential stage of a time-lapse run: after the first data set's
// iterations, iterations over the later series alone, each starting from
// the first data set's final model and each written to the results file as
// a "SEQUENTIAL TIME SERIES INVERSION" section.
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/resultsfile.h"
#include "invert/stages.h"
#include "invert/timelapse.h"
#include "platform/platform.h"
#include "settings/questions.h"

namespace {

// Iterations of the stage before anyone is asked for more.
constexpr int kSequentialIterations = 5;

// The section of the stage's iteration. kOk, or 1 on the error road.
int writesection(DriverRun& run, int iter) {
  TimeLapseState& tl = *run.timelapse;
  PrintResCall p;
  p.path = run.resultpath.c_str();
  p.s = run.call.data;
  p.g = run.call.model;
  p.iteration = iter;
  p.ntime = tl.ntime;
  p.tsmode = kTimeSection;
  p.timeconstr = tl.timeconstr;
  p.rms = run.rmslog;
  p.rmslater = tl.rmslater.data();
  p.calc = tl.calc.data();
  p.model = tl.model.data();
  if (printres(p) == 0) {
    ++run.blockswritten;
    return kOk;
  }
  resultswritefailed(run, "Disk error during resistivity inversion");
  return 1;
}

}  // namespace

int sequentialstage(DriverRun& run) {
  TimeLapseState* tl = run.timelapse;
  // Only after the first data set's iterations ended normally.
  if (!tl || tl->timemethod != 1 || run.road != kRoadEnd) return kOk;
  run.fmarq = run.set.dampinit * 0.25f;
  int limit = kSequentialIterations;
  // Every series starts from the first data set's final model, with the
  // Jacobian of that model.
  if (seedseriesjacobians(run) != kOk) return 1;
  for (int iter = 1; iter <= limit; ++iter) {
    tl->seqiter = iter;
    for (int k = 1; k < tl->ntime; ++k)
      if (seriesstep(run, k, iter, true) != kOk) return 1;
    if (writesection(run, iter) != kOk) return 1;
    if (run.call.batchjobs == 0 && iter >= limit) askmoreiterations(run.call.hwnd, limit);
    run.fmarq *= 0.25f;
    if (run.fmarq < 0.25f * run.dampfloor) run.fmarq = 0.25f * run.dampfloor;
    // The Next key (also when it ended the first data set's iterations)
    // ends the stage after this iteration.
    if (nextflag) break;
  }
  return kOk;
}
