// The end of an iteration of kalvrn8 as far as the IP model goes: the
// display after the IP step, the results block with both models, the IP
// sections or misfit line, and the IP misfit kept for the trailer.
#include <cstdio>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "invert/resultsfile.h"
#include "invert/stages.h"
#include "platform/platform.h"

namespace {


}  // namespace

bool ipautostage(const DriverRun& run) { return ipdata(run) && run.set.ipmethod == 1 && run.set.ipauto == 1; }

void ipshowiteration(DriverRun& run) {
  if (ipdata(run) && run.set.ipmethod == 0 && mainwindowinfront(run) && run.set.showsections == 1)
    clearpaint(run.call.hwnd);
}

int ipresultsblock(DriverRun& run, int number) {
  // deconsip's IP stage writes its blocks of surface data here too.
  const bool ip = ipdata(run) || (run.kind == DriverKind::sip && run.call.data->iptype > 0);
  PrintResIpCall p;
  p.path = run.resultpath.c_str();
  p.s = run.call.data;
  p.g = run.call.model;
  p.iteration = number;
  p.iptype = ip ? run.call.data->iptype : 0;
  p.absmisfit = run.iter >= 2 && run.set.dataconstr > 0 ? 1 : 0;
  p.rms = run.rmslog;
  p.calc = run.a.calc.data();
  p.model = run.a.model.data();
  if (ip) {
    p.calcip = run.ip.calcip.data();
    p.modelip = run.ip.ipchg.data();
    p.ipmisfit = &run.ip.blockmisfit;
  }
  if (printresip(p) == 0) {
    ++run.blockswritten;
    return kOk;
  }
  resultswritefailed(run, "Disk error 8");
  return 1;
}

void ipresultline(DriverRun& run) {
  if (run.set.showsections == 1) {
    if (mainwindowinfront(run) && run.drawsections) run.drawsections(true);
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Iteration %d : IP RMS Error %6.2f", run.iter,
                static_cast<double>(run.ip.blockmisfit));
  progressline(run, text);
  showstatus(text);
}

int ipwriteblock(DriverRun& run) {
  const bool ip = ipdata(run);
  if (!ip || run.set.ipmethod == 0) {
    if (ipresultsblock(run, run.iter) != kOk) return 1;
    run.fmarqlast = run.fmarq;
  }
  if (ip && run.set.ipmethod == 0) ipresultline(run);
  const size_t k = static_cast<size_t>(run.iter);
  if (ip && k < run.ip.iterrms.size()) run.ip.iterrms[k] = run.ip.rmslogip;
  return kOk;
}
