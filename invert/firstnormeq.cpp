// After the first Jacobian: the sensitivity-only run, the Jacobian copies of
// a time-lapse set, the report of a failed right-hand side, and the first
// normal equations by storage level.
#include <string>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/startmodel.h"
#include "lsq/blocksens.h"
#include "lsq/messages.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

void sensitivityonly(DriverRun& run) {
  const InversionRun& c = run.call;
  showstatus("Saving sensitivity information");
  float avg = 0;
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
  if (run.ntimes <= 1 || run.set.timeconstr != 0) return;
  for (int k = 1; k < run.ntimes; ++k)
    plat::copyfile(run.call.jacfile.c_str(), seriesfiles(run, k)[0].c_str());
}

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

namespace {

// A failure that ends the run after its box (nullptr: without a message).
int ended(DriverRun& run, const char* text) {
  if (text) plat::messagebox(run.call.hwnd, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

// The normal equations back from the HessianFile into memory.
int readback(DriverRun& run) {
  const size_t n = static_cast<size_t>(run.nblocks);
  if (!commit(run, run.a.normeq, (n + n * n) / 2 + 1)) return arraysmissing(run);
  if (loadhess(run.call.hessfile.c_str(), run.a.normeq.data(), run.nblocks) != 0) return ended(run, nullptr);
  return kOk;
}

}  // namespace

int firstnormeq(DriverRun& run) {
  if (run.set.incomplete_solve >= 2) return kOk;
  const bool ip = run.kind == DriverKind::ip;
  const InversionRun& c = run.call;
  const int n = run.nblocks, m = run.mdata;
  const float* w = run.a.robustweight.size() > 0 ? run.a.robustweight.data() : nullptr;
  const int weighted = run.set.dataconstr > 0 && w ? 1 : 0;
  const char* hess = c.hessfile.c_str();
  const char* jac = c.jacfile.c_str();
  const char* formfailed = "Error in calculating normal equations";
  showstatus("Calculating normal equations.");
  int rc = 0;
  switch (run.lsqmethod) {
    case 1:
      rc = calnormeq(w, weighted, run.a.normeq.data(), n, run.a.jacobian.data(), m, hess);
      if (rc == kStopped) return rc;
      if (rc != 0) return ended(run, "Error in saving normal equations matrix");
      release(run, run.a.jacobian);
      return kOk;
    case 2: {
      if (run.jacinmemory) {
        // Formed whole in a temporary matrix, which calnormeq also saves.
        plat::WorkBuffer<double> matrix;
        const size_t packed = (static_cast<size_t>(n) + static_cast<size_t>(n) * n) / 2 + 1;
        rc = matrix.allocate(packed) ? calnormeq(w, weighted, matrix.data(), n, run.a.jacobian.data(), m, hess) : 1;
      } else {
        showstatus(ip ? "Normal equations being calculated." : "Calculating normal equations..");
        rc = calnormeqbuf(jac, w, weighted, n, run.a.jacobian.data(), m, hess);
      }
      if (rc == kStopped) return rc;
      if (rc != 0) return ended(run, formfailed);
      release(run, run.a.jacobian);
      if (stopcheck(run) != kOk) return 1;
      return readback(run);
    }
    case 5:
      showstatus(ip ? "Normal equations being computed." : "Calculating normal equations.....");
      rc = calnormeqdiskw(w, weighted, n, m, hess, jac);
      if (rc == kStopped) return rc;
      return rc != 0 ? ended(run, formfailed) : kOk;
    default:  // levels 3 and 4
      showstatus(ip ? "Computing normal equations." : "Calculating normal equations...");
      rc = calnormeqdisk(w, weighted, n, m, hess, jac);
      if (rc == kStopped) return rc;
      if (rc != 0) return ended(run, ip && run.lsqmethod == 4 ? nullptr : formfailed);
      if (stopcheck(run) != kOk) return 1;
      return run.lsqmethod == 3 ? readback(run) : kOk;
  }
}
