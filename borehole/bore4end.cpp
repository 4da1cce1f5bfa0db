// The end of a cross-borehole inversion: the block sensitivities of the
// final model and the trailer of the results file.
#include <vector>

#include "borehole/bore4end.h"
#include "borehole/bore4iter.h"
#include "borehole/boretrailer.h"
#include "invert/driverrun.h"
#include "lsq/blocksens.h"
#include "platform/platform.h"

namespace {

// Sensitivities and uncertainties of the final model from the JacobianFile,
// damped by the last damping factor through the flatness filter. Only after
// more than one iteration: the set-up's values stand otherwise.
int finalsensitivities(Bore4DriverRun& r, float* blocksens, float* avgsens) {
  if (r.iter <= 1) return 0;
  plat::File probe;
  const char* jacfile = r.call.jacfile.c_str();
  if (!probe.open(jacfile, plat::kFileRead, plat::Disposition::openexisting)) return 0;
  probe.close();
  return calblocksens(r.fmarq, r.fval.data(), r.frow.data(), r.fcol.data(), r.set.normsens, 0, r.misfit, avgsens,
                      jacfile, blocksens, r.mdata, r.nblocks) == 0
             ? 1
             : 0;
}

}  // namespace

bool bore4endinversion(Bore4DriverRun& r) {
  std::vector<float> ownsens;
  float* blocksens = r.call.blocksens;
  if (!blocksens) {
    ownsens.assign(2 * static_cast<size_t>(r.nblocks), 0.0f);
    blocksens = ownsens.data();
  }
  float avgsens = 0;
  int senscomputed = 0;
  if (r.iter > 1) {
    drawboresection(r);
    if (r.call.senscomputed) *r.call.senscomputed = 0;
    senscomputed = finalsensitivities(r, blocksens, &avgsens);
    if (r.call.senscomputed) *r.call.senscomputed = senscomputed;
    if (r.call.avgsens && senscomputed) *r.call.avgsens = avgsens;
  }

  BoreTrailerCall t;
  t.path = r.resultpath.c_str();
  // A run stopped before its data part: the trailer starts a file of its
  // own, which holds no iteration and so never replaces the name.
  t.startsfile = r.filestarted ? 0 : 1;
  t.s = &r.s;
  t.set = &r.set;
  t.nblocks = r.nblocks;
  t.meanelevation = r.meanelevation;
  t.filtertype = r.filtertype;
  t.jactype = r.jactype;
  t.convlimit = r.set.convlimit;
  t.iter = r.iter;
  t.itertime = r.itertime.data();
  t.iterrms = r.itermisfit.data();
  t.iptype = r.s.iptype > 0 ? r.s.iptype : 0;
  t.iterrmsip = r.itermisfitip.data();
  t.calcip = r.ipcalc.data();
  t.residual = r.resid.data();
  t.calc = r.calc.data();
  t.senscomputed = senscomputed;
  t.blocksens = blocksens;
  t.avgsens = avgsens;
  const bool failed = printtrailerbor(t) != 0;
  if (failed)
    resultswritefailed(r.call.hwnd, r.call.hdc, r.call.batchjobs, r.resultpath, nullptr, r.textrow, r.lineheight);
  // A run stopped in its first iteration holds none: iter counts it as
  // started before its block is written.
  if (!failed && r.blockswritten > 0 && r.call.resultfile) *r.call.resultfile = r.resultpath;
  return failed;
}
